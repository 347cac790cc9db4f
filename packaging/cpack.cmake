# The Debian package (`cpack -G DEB` in a build folder, or the `package` target). It holds what
# packaging/install.cmake installs, under /usr. Included last from the top-level CMakeLists.txt.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trevask)
set(CPACK_PACKAGE_VENDOR "The Trevask developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hear and see what the amplitude and phase spectra of a sound carry")
set(CPACK_PACKAGE_DESCRIPTION
    "Trevask shows the amplitude spectrum (dB) and the unwrapped phase spectrum
(radians) of a window of 64 to 65536 samples of each of two WAV files, and
synthesises a new sound whose amplitude spectrum comes from one file and whose
phase spectrum comes from the other. For students, teachers and researchers in
acoustics, speech and signal processing. Example sounds are installed in
/usr/share/trevask/examples.
.
trevask-cli does the same analysis and synthesis without a display: spectra
as CSV or JSON, synthesised files byte for byte equal to the program's, recipes
that replay a synthesis bit for bit, and batches of jobs in parallel.
.
The Python module trevask does the same analysis, synthesis and
intelligibility measures on numpy arrays, with the same bits.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # trevask_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Trevask developers <trevask@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links (Qt 6, PortAudio, libsndfile, ALSA, the C++ runtime) are
# found by dpkg-shlibdeps; the SVG plugins that draw the icon are loaded at run time and are named
# here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# The Python module is built for the system's python3 of this release, and works on numpy arrays.
if(TREVASK_BUILD_PYTHON)
  math(EXPR _next_minor "${Python3_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}),"
         " python3 (<< ${Python3_VERSION_MAJOR}.${_next_minor}), python3-numpy")
endif()
# Qt's own texts (file dialogs, message box buttons) in Russian; without them they stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
