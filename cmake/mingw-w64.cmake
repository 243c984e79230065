# What both Windows toolchain files share: Debian's mingw-w64 compilers (posix
# threads) for CMAKE_SYSTEM_PROCESSOR, which the including file sets, and Wine
# to run what they build.
set(CMAKE_SYSTEM_NAME Windows)
set(brim_mingw ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${brim_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${brim_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${brim_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${brim_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest starts the cross-built tests through Wine.
find_program(BRIM_WINE wine)
if(BRIM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIM_WINE})
endif()
