# Cross-building for 32-bit Windows with Debian's mingw-w64, run through
# wine32:
#   cmake -S . -B build-windows/i686 --toolchain cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
