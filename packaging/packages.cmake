# What is installed beside the programs, and the packages made of it: a Debian
# package of the Linux build, a zip of the Windows one. Both take their version
# from project() and their contents from the install rules.

if(WIN32)
  # The zip, and what `cmake --install` puts in its prefix: BSWP.CFG for a
  # Windows node and the Windows README.txt at the top, brimsweep.exe and the
  # example PURGE.BAT in bin\. The texts get Windows' line ends.
  foreach(text README.txt PURGE.BAT)
    file(READ packaging/windows/${text} content)
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows/${text} "${content}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/windows/${text})
  endforeach()
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt packaging/windows/BSWP.CFG
          DESTINATION .)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows/PURGE.BAT DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Stripped, as in the zip, also without `--strip`: the debugging symbols are
  # nine tenths of the file. Stripping a PE file stamps it with the time
  # unless SOURCE_DATE_EPOCH says otherwise: a fixed stamp makes every install
  # and the zip the same bytes.
  install(CODE "execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_STRIP}
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brimsweep.exe\"
                  COMMAND_ERROR_IS_FATAL ANY)")

  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  # Files compressed as man finds them and Debian wants them (gzip -9n: no name,
  # no time stamp, so the same file gives the same bytes). Gives the names of the
  # compressed files in `out_var`.
  function(brim_compressed out_var)
    set(compressed_files)
    foreach(file IN LISTS ARGN)
      get_filename_component(name ${file} NAME)
      set(compressed ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}.gz)
      add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${file} compressed/${name}
        COMMAND gzip -9nf compressed/${name}
        DEPENDS ${file} VERBATIM)
      list(APPEND compressed_files ${compressed})
    endforeach()
    set(${out_var} ${compressed_files} PARENT_SCOPE)
  endfunction()

  brim_compressed(man_pages man/brimsweep.1 man/brimcmd.1 man/brimareas.1)
  brim_compressed(changelog packaging/changelog)
  add_custom_target(compressed_docs ALL DEPENDS ${man_pages} ${changelog})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The pictures of the screen that README.md shows, where its links find them.
  install(FILES docs/sweep.svg docs/fatal-report.svg DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME brimsweep)

  # A node's nightly sweep under systemd: brimsweep@USER.timer starts
  # brimsweep@USER.service, which runs as USER with the settings of
  # /etc/brimsweep/USER.conf. The units lie below the prefix, where systemd
  # looks for them after either install (/usr/lib and /usr/local/lib); the
  # logs they write are rotated by logrotate, which reads /etc only.
  install(FILES packaging/systemd/brimsweep@.service packaging/systemd/brimsweep@.timer
          DESTINATION lib/systemd/system)
  install(FILES packaging/logrotate DESTINATION /etc/logrotate.d RENAME brimsweep)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/conffiles "/etc/logrotate.d/brimsweep\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/conffiles)

  # The examples an operator copies into the node: the CrashMail II scripts,
  # the sample node and the settings of a node for the systemd units.
  install(PROGRAMS examples/crashmail/crashmail-clean examples/crashmail/nightly-sweep
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  install(DIRECTORY examples/node DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
          USE_SOURCE_PERMISSIONS)
  install(FILES packaging/brimsweep.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

  # The changelog records each version; its latest entry must be this one.
  file(STRINGS packaging/changelog changelog_top LIMIT_COUNT 1)
  if(NOT changelog_top MATCHES "^brimsweep \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: the latest entry is not version ${PROJECT_VERSION}")
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION mail)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_PACKAGE_NAME brimsweep)
set(CPACK_PACKAGE_VENDOR "The Brimsweep developers")
set(CPACK_PACKAGE_CONTACT "The Brimsweep developers <brimsweep@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clean the message areas of a message-network node")
set(CPACK_PACKAGE_DESCRIPTION
    "Brimsweep walks the AREAS.BBS of a store-and-forward message-network node and,
for every area directory that holds 2.msg, runs the operator's cleaning
command on it and resets the area's Lastread from a template. Every change is
made by command lines handed to the interpreter that COMSPEC names. With it
come brimcmd, a DOS-style interpreter that maps drive letters to host
directories, and brimareas, which turns the area list of a Linux tosser into
one of DOS paths.")
if(NOT WIN32)
  # The Windows executable is stripped by its own install step above.
  set(CPACK_STRIP_FILES ON)
endif()

include(CPack)
