# Installation: both programs, the icon and a desktop entry (Linux desktops find them under
# share/), the service and its settings file, the manual pages and the guide.
include(GNUInstallDirs)
install(TARGETS warmex warmex-regler RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(UNIX AND NOT APPLE)
  install(FILES resources/warmex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES resources/warmex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # Fixed-size icons, when present, are named warmex-<size>.png.
  file(GLOB icon_pngs ${CMAKE_CURRENT_SOURCE_DIR}/resources/warmex-*.png)
  foreach(png ${icon_pngs})
    string(REGEX REPLACE ".*warmex-([0-9]+)\\.png$" "\\1" groesse ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${groesse}x${groesse}/apps
            RENAME warmex.png)
  endforeach()
  # The service runs `warmex --headless` with /etc/warmex.conf; it is not enabled by installing.
  install(FILES resources/warmex.service DESTINATION lib/systemd/system)
  # Its user, made by systemd-sysusers from the package's postinst.
  install(FILES resources/warmex.sysusers DESTINATION lib/sysusers.d RENAME warmex.conf)
  # The settings file of the service: an example with the defaults, never over one that is there.
  install(CODE "if(NOT EXISTS \"\$ENV{DESTDIR}/etc/warmex.conf\")
    file(INSTALL DESTINATION /etc TYPE FILE FILES \"${CMAKE_CURRENT_SOURCE_DIR}/resources/warmex.conf\")
  endif()")

  # The manual pages, filled in with the version and compressed as Debian wants them: gzip -9,
  # without name and time stamp. The package adds its own files to `paketdateien`.
  set(WARMEX_VERSION ${PROJECT_VERSION})
  set(paketdateien)
  foreach(datei warmex.1 warmex-regler.1)
    configure_file(resources/${datei} ${CMAKE_BINARY_DIR}/deb/${datei} @ONLY)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/deb/${datei}.gz
                       COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/deb/${datei}
                       DEPENDS ${CMAKE_BINARY_DIR}/deb/${datei} VERBATIM)
    list(APPEND paketdateien ${CMAKE_BINARY_DIR}/deb/${datei}.gz)
  endforeach()
  # The guide, compressed as Debian keeps documentation.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/deb/README.md.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/deb/README.md
                     COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/deb/README.md
                     DEPENDS ${PROJECT_SOURCE_DIR}/README.md VERBATIM)
  list(APPEND paketdateien ${CMAKE_BINARY_DIR}/deb/README.md.gz)
  install(FILES ${CMAKE_BINARY_DIR}/deb/warmex.1.gz ${CMAKE_BINARY_DIR}/deb/warmex-regler.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/deb/README.md.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The PNG icon sizes are rendered from the SVG and kept in the repository; rebuild them after
# changing the drawing.
if(TARGET Qt6::Svg)
  add_executable(warmex_icons EXCLUDE_FROM_ALL tools/icons.cpp)
  target_link_libraries(warmex_icons PRIVATE Qt6::Gui Qt6::Svg)
  target_compile_options(warmex_icons PRIVATE ${WARMEX_WARNINGS})
  add_custom_target(icons
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:warmex_icons>
            ${CMAKE_CURRENT_SOURCE_DIR}/resources/warmex.svg ${CMAKE_CURRENT_SOURCE_DIR}/resources
    DEPENDS warmex_icons VERBATIM)
endif()
