# The Debian package through CPack, built from what cmake/installation.cmake installs.
if(UNIX AND NOT APPLE)
  # The settings file is a configuration file: an upgrade keeps the administrator's changes.
  file(WRITE ${CMAKE_BINARY_DIR}/deb/conffiles "/etc/warmex.conf\n")
  # The maintainer scripts register the service with systemd as debhelper's would, without
  # enabling or starting it: it needs a port in /etc/warmex.conf first.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/deb/conffiles
      ${CMAKE_CURRENT_SOURCE_DIR}/resources/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/resources/debian/prerm
      ${CMAKE_CURRENT_SOURCE_DIR}/resources/debian/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

  # The copyright file and the package's changelog, filled in with the version and the
  # maintainer; the changelog compressed as the manual pages are.
  set(WARMEX_PAKETVERSION ${PROJECT_VERSION}-${WARMEX_PAKETREVISION})
  # The changelog's date: SOURCE_DATE_EPOCH when set, else the last commit's, else now.
  if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE commitzeit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(commitzeit MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commitzeit})
    string(TIMESTAMP WARMEX_PAKETDATUM "%a, %d %b %Y %H:%M:%S +0000" UTC)
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    string(TIMESTAMP WARMEX_PAKETDATUM "%a, %d %b %Y %H:%M:%S +0000" UTC)
  endif()
  configure_file(resources/changelog.Debian.in ${CMAKE_BINARY_DIR}/deb/changelog.Debian @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/deb/changelog.Debian.gz
                     COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/deb/changelog.Debian
                     DEPENDS ${CMAKE_BINARY_DIR}/deb/changelog.Debian VERBATIM)
  list(APPEND paketdateien ${CMAKE_BINARY_DIR}/deb/changelog.Debian.gz)
  add_custom_target(paketdateien ALL DEPENDS ${paketdateien})
  configure_file(resources/copyright ${CMAKE_BINARY_DIR}/deb/copyright @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/deb/copyright ${CMAKE_BINARY_DIR}/deb/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES resources/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME warmex)
endif()

set(CPACK_PACKAGE_NAME warmex)
set(CPACK_PACKAGE_VENDOR "Warmex")
# The synopsis stays below 80 characters, and so does each line of the description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Live view and archive of a home heating controller, with a controller emulator")
set(CPACK_PACKAGE_DESCRIPTION "Warmex talks to a home heating controller over a serial line, shows its
state on a schematic of the plant, keeps daily archive files and a year
archive. warmex-regler plays the controller on a pseudo terminal for trying
Warmex without one.")
set(CPACK_PACKAGE_CONTACT ${WARMEX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WARMEX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${WARMEX_PAKETREVISION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded at run time, so the library scan cannot see them: the SVG icon plug-in and the fonts
# that stand in for the controller program's Windows fonts; Chart.js, which the web page loads;
# systemd-sysusers for the service's user.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation, libjs-chart.js, systemd | systemd-standalone-sysusers")
include(CPack)
