# Debian 12 packages, installed by scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gobject-2.0 gio-2.0)
# Only the process runner uses GIO's Unix streams; a separate target keeps the other units' flags unchanged.
pkg_check_modules(GIO_UNIX REQUIRED IMPORTED_TARGET gio-unix-2.0)
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
# libsoup's pkg-config flags bring gmodule's --export-dynamic, which put every symbol of each program that links
# it into its dynamic table (25 MB of names in the largest test program, written at every link). Nothing looks
# up a program's own symbols at run time: the application and phone-number libraries link with --no-undefined
# and the program loads them by their entry points.
get_target_property(_soup_link_options PkgConfig::SOUP INTERFACE_LINK_OPTIONS)
if(_soup_link_options)
  list(REMOVE_ITEM _soup_link_options "-Wl,--export-dynamic")
  set_target_properties(PkgConfig::SOUP PROPERTIES INTERFACE_LINK_OPTIONS "${_soup_link_options}")
endif()
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
find_package(OpenSSL 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(simdjson 3 REQUIRED)
if(TEVRA_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TEVRA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
pkg_check_modules(GTKMM IMPORTED_TARGET gtkmm-3.0)
# The audio player plug-in (playbin); optional like GTK.
pkg_check_modules(GST IMPORTED_TARGET gstreamer-1.0)
# The XLSX writer of the spreadsheet exports (one sheet of text cells).
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
# The keyed hash (SipHash) of the flat tables' keys, and the random key it is drawn with.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
