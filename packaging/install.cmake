# Install layout of Trevask (`cmake --install`, and the Debian package built from it):
#   bin/trevask                                          the program
#   bin/trevask-cli                                      the same analysis and synthesis, no display
#   share/man/man1/trevask.1.gz, trevask-cli.1.gz        their manual pages
#   share/bash-completion/completions/trevask-cli        trevask-cli's completion for bash
#   share/zsh/vendor-completions/_trevask-cli            and for zsh
#   share/trevask/trevask.html                           its help (the program looks beside itself first)
#   share/trevask/trevask_en.html                        its help in English
#   share/trevask/examples/*.wav                         the example sounds made at build time
#   share/icons/hicolor/scalable/apps/trevask.svg        the icon
#   share/applications/org.trevask.Trevask.desktop       the menu entry
#   share/metainfo/org.trevask.Trevask.metainfo.xml      the AppStream description
#   share/doc/trevask/copyright                          the licence
#   share/doc/trevask/changelog.gz                       the Debian changelog
#   lib/python3/dist-packages/trevask/                   the Python module (src/python/CMakeLists.txt;
#                                                        lib/python3.X/... under a prefix other than /usr)
# Included from the top-level CMakeLists.txt after the program's and the tools' folders.
include(GNUInstallDirs)

set(TREVASK_APP_ID org.trevask.Trevask)
# The data folder, relative to the install prefix and as an absolute path.
set(TREVASK_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/trevask)
set(TREVASK_INSTALL_FULL_DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/trevask)
# The data folder as seen from the folder of the executable: valid under any prefix, so also in the
# Debian package, which installs under /usr whatever prefix the build was configured with.
file(RELATIVE_PATH TREVASK_DATADIR_FROM_BINDIR
     /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TREVASK_INSTALL_DATADIR})

set(TREVASK_DESKTOP_FILE ${CMAKE_CURRENT_LIST_DIR}/${TREVASK_APP_ID}.desktop)
set(TREVASK_METAINFO_FILE ${PROJECT_BINARY_DIR}/packaging/${TREVASK_APP_ID}.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/${TREVASK_APP_ID}.metainfo.xml.in ${TREVASK_METAINFO_FILE}
               @ONLY)

install(FILES ${TREVASK_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TREVASK_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

if(TARGET examples)
  list(TRANSFORM TREVASK_EXAMPLE_NAMES PREPEND ${TREVASK_EXAMPLES_DIR}/ OUTPUT_VARIABLE _examples)
  install(FILES ${_examples} DESTINATION ${TREVASK_INSTALL_DATADIR}/examples)
endif()

if(TARGET trevask)
  install(TARGETS trevask RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # Where the program looks for its help when it is not beside the executable.
  foreach(_target app trevask)
    if(TARGET ${_target})
      target_compile_definitions(${_target} PRIVATE
        TREVASK_DATA_DIR="${TREVASK_INSTALL_FULL_DATADIR}"
        TREVASK_DATA_DIR_FROM_BIN="${TREVASK_DATADIR_FROM_BINDIR}")
    endif()
  endforeach()

  # The help, as the build puts it beside the executable.
  install(FILES $<TARGET_FILE_DIR:trevask>/trevask.html $<TARGET_FILE_DIR:trevask>/trevask_en.html
          DESTINATION ${TREVASK_INSTALL_DATADIR})
  install(FILES ${PROJECT_SOURCE_DIR}/src/app/icon128.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME trevask.svg)
endif()

if(TARGET trevask-cli)
  install(TARGETS trevask-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # Shell completion, written by the program from its own commands and options (its hidden command
  # "__completion"), where bash-completion and zsh look for it.
  set(TREVASK_COMPLETION_DIR ${PROJECT_BINARY_DIR}/packaging/completion)
  set(TREVASK_BASH_COMPLETION ${TREVASK_COMPLETION_DIR}/trevask-cli)
  set(TREVASK_ZSH_COMPLETION ${TREVASK_COMPLETION_DIR}/_trevask-cli)
  add_custom_command(OUTPUT ${TREVASK_BASH_COMPLETION} ${TREVASK_ZSH_COMPLETION}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TREVASK_COMPLETION_DIR}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:trevask-cli> __completion bash ${TREVASK_BASH_COMPLETION}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:trevask-cli> __completion zsh ${TREVASK_ZSH_COMPLETION}
    DEPENDS trevask-cli
    VERBATIM)
  add_custom_target(completion ALL DEPENDS ${TREVASK_BASH_COMPLETION} ${TREVASK_ZSH_COMPLETION})
  install(FILES ${TREVASK_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${TREVASK_ZSH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
endif()

# Manual pages and the changelog, compressed as Debian keeps them (gzip -9n: no name, no time stamp,
# so the same sources give the same bytes).
find_program(TREVASK_GZIP gzip REQUIRED)
set(_compressed)
set(_pages)
foreach(_program trevask trevask-cli)
  if(TARGET ${_program})
    list(APPEND _pages ${_program}.1)
  endif()
endforeach()
foreach(_file IN LISTS _pages ITEMS changelog)
  if(_file STREQUAL "changelog")
    set(_source ${CMAKE_CURRENT_LIST_DIR}/changelog)
  else()
    set(_source ${CMAKE_CURRENT_LIST_DIR}/man/${_file})
  endif()
  set(_copy ${PROJECT_BINARY_DIR}/packaging/${_file})
  add_custom_command(OUTPUT ${_copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${_source} ${_copy}
    COMMAND ${TREVASK_GZIP} -9nf ${_copy}
    DEPENDS ${_source}
    VERBATIM)
  list(APPEND _compressed ${_copy}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${_compressed})
list(TRANSFORM _pages PREPEND ${PROJECT_BINARY_DIR}/packaging/ OUTPUT_VARIABLE _page_files)
list(TRANSFORM _page_files APPEND .gz)
install(FILES ${_page_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
