# One library per folder, from the bottom up: common/ -> kern/ -> link/, views/, year/ -> app/,
# each folder's widgets/ in a library of its own beside its logic. A library links only the
# libraries below it and exports only its own folder: its headers are reached through a folder
# of its own in the build tree that holds nothing but a link to the source folder, so
# "kern/zustand.h" resolves only for targets that link the kern library, and an include that
# goes the wrong way does not build.
set(WARMEX_SCHICHTEN ${CMAKE_BINARY_DIR}/schichten)
function(warmex_schicht ziel ordner)
  cmake_parse_arguments(ARG "" "" "QUELLEN;LINKS" ${ARGN})
  add_library(${ziel} STATIC ${ARG_QUELLEN})
  set(wurzel ${WARMEX_SCHICHTEN}/${ziel})
  get_filename_component(eltern ${wurzel}/${ordner} DIRECTORY)
  file(MAKE_DIRECTORY ${eltern})
  if(NOT EXISTS ${wurzel}/${ordner})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${ordner} ${wurzel}/${ordner} SYMBOLIC)
  endif()
  target_include_directories(${ziel} PUBLIC ${wurzel})
  target_link_libraries(${ziel} PUBLIC ${ARG_LINKS})
  target_compile_options(${ziel} PRIVATE ${WARMEX_WARNINGS})
endfunction()

# The sources of one folder, without its widgets/.
function(warmex_quellen var muster)
  file(GLOB quellen CONFIGURE_DEPENDS ${muster} ${ARGN})
  set(${var} ${quellen} PARENT_SCOPE)
endfunction()

# The record line and the Windows-1252 text helpers are shared with the controller emulator,
# which links nothing else of the program.
warmex_schicht(warmex_satz common QUELLEN common/satz.cpp common/satz.h common/ansi.cpp common/ansi.h
               LINKS Qt6::Core)
warmex_quellen(common_src common/*.cpp common/*.h)
list(FILTER common_src EXCLUDE REGEX "/common/(satz|ansi)\\.(cpp|h)$")
warmex_schicht(warmex_common common QUELLEN ${common_src} LINKS warmex_satz Qt6::Core)
warmex_quellen(common_ui common/widgets/*.cpp common/widgets/*.h)
warmex_schicht(warmex_common_widgets common/widgets QUELLEN ${common_ui} resources/warmex.qrc
               LINKS warmex_common Qt6::Gui Qt6::Widgets)

warmex_quellen(kern_src kern/*.cpp kern/*.h)
warmex_schicht(warmex_kern kern QUELLEN ${kern_src} LINKS warmex_common)
warmex_quellen(kern_ui kern/widgets/*.cpp kern/widgets/*.h)
warmex_schicht(warmex_kern_widgets kern/widgets QUELLEN ${kern_ui} LINKS warmex_kern warmex_common_widgets)

warmex_quellen(link_src link/*.cpp link/*.h)
warmex_schicht(warmex_link link QUELLEN ${link_src} LINKS warmex_kern Qt6::SerialPort Qt6::Network)
warmex_quellen(link_ui link/widgets/*.cpp link/widgets/*.h)
warmex_schicht(warmex_link_widgets link/widgets QUELLEN ${link_ui}
               LINKS warmex_link warmex_kern_widgets warmex_common_widgets)

warmex_quellen(views_src views/*.cpp views/*.h)
warmex_schicht(warmex_views views QUELLEN ${views_src} LINKS warmex_kern)
warmex_quellen(views_ui views/widgets/*.cpp views/widgets/*.h)
warmex_schicht(warmex_views_widgets views/widgets QUELLEN ${views_ui} LINKS warmex_views warmex_common_widgets)

warmex_quellen(year_src year/*.cpp year/*.h)
warmex_schicht(warmex_year year QUELLEN ${year_src} LINKS warmex_kern)
warmex_quellen(year_ui year/widgets/*.cpp year/widgets/*.h)
warmex_schicht(warmex_year_widgets year/widgets QUELLEN ${year_ui} LINKS warmex_year warmex_common_widgets)
if(TARGET Qt6::Charts)
  target_link_libraries(warmex_year_widgets PUBLIC Qt6::Charts)
  target_compile_definitions(warmex_year_widgets PUBLIC WARMEX_HAVE_CHARTS)
endif()

# The value history: a listener of the cycle and its window.
warmex_quellen(verlauf_src verlauf/*.cpp verlauf/*.h)
warmex_schicht(warmex_verlauf verlauf QUELLEN ${verlauf_src} LINKS warmex_kern)
warmex_quellen(verlauf_ui verlauf/widgets/*.cpp verlauf/widgets/*.h)
if(verlauf_ui AND TARGET Qt6::Charts)
  warmex_schicht(warmex_verlauf_widgets verlauf/widgets QUELLEN ${verlauf_ui}
                 LINKS warmex_verlauf warmex_common_widgets Qt6::Charts)
  target_compile_definitions(warmex_verlauf_widgets PUBLIC WARMEX_HAVE_VERLAUF)
else()
  add_library(warmex_verlauf_widgets INTERFACE)
  target_link_libraries(warmex_verlauf_widgets INTERFACE warmex_verlauf)
endif()

# The bridge into home automation over MQTT: a listener of the cycle, like the value history.
warmex_quellen(mqtt_src mqtt/*.cpp mqtt/*.h)
warmex_schicht(warmex_mqtt mqtt QUELLEN ${mqtt_src} LINKS warmex_kern PkgConfig::MOSQUITTO)

# The web page and its JSON API: a listener of the answers like the bridge, built on its messages.
warmex_quellen(web_src web/*.cpp web/*.h)
warmex_schicht(warmex_web web QUELLEN ${web_src} web/web.qrc
               LINKS warmex_mqtt warmex_views warmex_verlauf warmex_year Qt6::HttpServer Qt6::Network)

# The running program without windows (its owner, the service, the settings, the web page), and
# the windows that show it.
warmex_quellen(app_src app/*.cpp app/*.h)
warmex_schicht(warmex_app app QUELLEN ${app_src} LINKS warmex_link warmex_verlauf warmex_mqtt warmex_web)
warmex_quellen(app_ui app/widgets/*.cpp app/widgets/*.h)
warmex_schicht(warmex_app_widgets app/widgets QUELLEN ${app_ui}
               LINKS warmex_app warmex_link_widgets warmex_views_widgets warmex_year_widgets warmex_verlauf_widgets
                     warmex_kern_widgets)
# The main window's Motif hints on X11 (without them the window manager's buttons stay).
if(XCB_FOUND)
  target_link_libraries(warmex_app_widgets PRIVATE PkgConfig::XCB)
  target_compile_definitions(warmex_app_widgets PRIVATE WARMEX_HAVE_XCB)
endif()

# Everything without windows (fuzz targets, benchmarks), and everything.
add_library(warmex_core INTERFACE)
target_link_libraries(warmex_core INTERFACE warmex_kern warmex_link warmex_views warmex_year warmex_verlauf
                      warmex_mqtt warmex_web)
add_library(warmex_widgets INTERFACE)
target_link_libraries(warmex_widgets INTERFACE warmex_app_widgets)
