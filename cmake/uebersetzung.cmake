# How our code is compiled: the sanitizer and fuzz builds, Debian's hardening, the warnings.

if(WARMEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(WARMEX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Optimised builds get Debian's hardening (what dpkg-buildflags gives with hardening=+all):
# fortified string and memory functions, a stack protector, a position-independent executable,
# relocations read-only and bound at start. Not for the sanitizer and fuzz builds, whose
# instrumentation has its own checks.
if(WARMEX_HARDENING AND UNIX AND NOT APPLE AND NOT WARMEX_SANITIZE AND NOT WARMEX_FUZZ)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(optimiert "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options("$<${optimiert}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
                      "$<${optimiert}:-fstack-protector-strong;-fstack-clash-protection>"
                      "$<${optimiert}:-Wformat;-Werror=format-security>")
  add_link_options("$<${optimiert}:LINKER:-z,relro;LINKER:-z,now>")
endif()

# Warnings are errors for our own code only.
set(WARMEX_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-error=deprecated-declarations)

add_compile_definitions(QT_NO_KEYWORDS)
