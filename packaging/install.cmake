# Install layout of Trevask (`cmake --install`, and the Debian package built from it):
#   bin/trevask                                          the program
#   share/trevask/trevask.html                           its help (the program looks beside itself first)
#   share/trevask/examples/*.wav                         the example sounds made at build time
#   share/icons/hicolor/scalable/apps/trevask.svg        the icon
#   share/applications/org.trevask.Trevask.desktop       the menu entry
#   share/metainfo/org.trevask.Trevask.metainfo.xml      the AppStream description
#   share/doc/trevask/copyright                          the licence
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

  # The help: the file that src/app names in TREVASK_HELP_HTML, else the copy that the build puts
  # beside the executable.
  get_directory_property(_help DIRECTORY ${PROJECT_SOURCE_DIR}/src/app DEFINITION TREVASK_HELP_HTML)
  if(NOT _help)
    set(_help $<TARGET_FILE_DIR:trevask>/trevask.html)
  endif()
  install(FILES ${_help} DESTINATION ${TREVASK_INSTALL_DATADIR} RENAME trevask.html)

  # The icon: the file that src/app names in TREVASK_ICON_SVG, else the one SVG file under src/app
  # (when there are several, the first named trevask*.svg or icon*.svg).
  get_directory_property(_icon DIRECTORY ${PROJECT_SOURCE_DIR}/src/app DEFINITION TREVASK_ICON_SVG)
  if(NOT _icon)
    file(GLOB_RECURSE _svgs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/*.svg)
    list(LENGTH _svgs _count)
    if(_count GREATER 1)
      list(FILTER _svgs INCLUDE REGEX "/(trevask|icon)[^/]*\\.svg$")
    endif()
    if(_svgs)
      list(GET _svgs 0 _icon)
    endif()
  endif()
  if(_icon)
    install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME trevask.svg)
  else()
    message(WARNING "No SVG icon found under src/app: the installed program will have no icon")
  endif()
endif()
