# Install rules and the Debian package. Everything lands where the file system hierarchy expects it:
#   <prefix>/bin/kelvamor, <prefix>/bin/kelvamor-compact
#   <prefix>/share/kelvamor/Languages/          language files, flags, help, history and thanks texts
#   <prefix>/share/applications/kelvamor.desktop, <prefix>/share/metainfo/<id>.metainfo.xml
#   <prefix>/share/icons/hicolor/*/apps/kelvamor.{svg,png}
#   <prefix>/share/man/man1/kelvamor{,-compact}.1.gz, bash completion, copyright
# The programs find the share folder from their own location (src/support/ProgramPaths.h), so any
# prefix works: `cmake --install build --prefix ~/.local` as well as the package's /usr.
#
# The package: `scripts/package` (a build without tests in build-deb/), or in any configured tree
# `cmake --build build --target package`, writes kelvamor_<version>_<arch>.deb into the build folder.

include(GNUInstallDirs)

set(KELVAMOR_SCREENSHOT_URL "${KELVAMOR_HOMEPAGE_URL}docs/screenshots/main-window.png"
    CACHE STRING "Where the web site publishes docs/screenshots/main-window.png of the repository")
set(KELVAMOR_MAINTAINER "The Kelvamor authors <author@kelvamor.example>" CACHE STRING "Package maintainer")
# SPDX identifier. The repository carries no licence grant yet; change this when it does.
set(KELVAMOR_LICENSE "LicenseRef-proprietary" CACHE STRING "The program's licence (SPDX)")
# The date of this version, for the release list and the manual pages (not the build date, so that
# two builds of one version give the same files).
set(KELVAMOR_RELEASE_DATE "2026-12-13")
# AppStream component id: the web site's domain reversed.
set(KELVAMOR_APP_ID "org.example.kelvamor")

set(resources ${PROJECT_SOURCE_DIR}/resources)
set(generated ${CMAKE_BINARY_DIR}/share)

# Programs. The window program exists only when the GUI is built.
install(TARGETS kelvamor-compact RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kelvamor)
  install(TARGETS kelvamor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Language files with their flags and texts; their editable sources stay behind.
install(DIRECTORY ${resources}/Languages/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvamor/Languages
        PATTERN sources EXCLUDE)

# Desktop integration.
install(FILES ${resources}/desktop/kelvamor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${resources}/desktop/kelvamor.metainfo.xml.in ${generated}/metainfo/${KELVAMOR_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${generated}/metainfo/${KELVAMOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${resources}/icons/kelvamor.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${resources}/icons/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "*.png")

# Manual pages, compressed as Debian ships them.
set(man_pages)
foreach(page kelvamor kelvamor-compact)
  configure_file(${resources}/man/${page}.1.in ${generated}/man/${page}.1 @ONLY)
  add_custom_command(
    OUTPUT ${generated}/man/${page}.1.gz
    COMMAND gzip -9 -n -k -f ${generated}/man/${page}.1
    DEPENDS ${generated}/man/${page}.1
    COMMENT "Compressing manual page ${page}.1"
    VERBATIM)
  list(APPEND man_pages ${generated}/man/${page}.1.gz)
endforeach()
add_custom_target(kelvamor_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${resources}/completion/kelvamor-compact
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The package's copyright and changelog, as every Debian package carries them.
string(SUBSTRING ${KELVAMOR_RELEASE_DATE} 0 4 KELVAMOR_RELEASE_YEAR)
execute_process(COMMAND date -u -R -d "${KELVAMOR_RELEASE_DATE} 12:00" OUTPUT_VARIABLE KELVAMOR_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${resources}/debian/copyright.in ${generated}/doc/copyright @ONLY)
configure_file(${resources}/debian/changelog.in ${generated}/doc/changelog @ONLY)
add_custom_command(
  OUTPUT ${generated}/doc/changelog.gz
  COMMAND gzip -9 -n -k -f ${generated}/doc/changelog
  DEPENDS ${generated}/doc/changelog
  VERBATIM)
add_custom_target(kelvamor_package_changelog ALL DEPENDS ${generated}/doc/changelog.gz)
install(FILES ${generated}/doc/copyright ${generated}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvamor)

# The Debian package. Its dependencies come from the programs' shared libraries (dpkg-shlibdeps),
# not from a hand-kept list.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvamor)
set(CPACK_PACKAGE_VENDOR "The Kelvamor authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KELVAMOR_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes compound documents smaller")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELVAMOR_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELVAMOR_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening the web site and mail links; the Japanese and Chinese texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-ipafont-gothic, fonts-wqy-microhei")
# The summary above becomes the first line; CPack indents these lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Word, Excel, PowerPoint, Project, Publisher, Visio, Works and PageMaker
documents, Outlook messages and installer databases are compound files: a
file system inside a file. Every edit leaves unused sectors and the remnants
of deleted content behind.

Kelvamor copies each document's storage tree into a fresh, minimal file of
the same name, keeps its class identifier and file times, and counts the
bytes saved. The original is replaced only once the new file is complete and
has been read back. The window program (kelvamor) has nine languages and
twelve colour themes; kelvamor-compact does the same from the command line.")
include(CPack)
