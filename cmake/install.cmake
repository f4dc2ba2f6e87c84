# Installation as a Debian desktop program: one relocatable bundle under lib/tevra/ (the program, its
# application library and the phone numbers' library in lib/), its architecture-independent assets under
# share/tevra/ (the bundle finds them through relative links, as it finds them next to itself in the build tree),
# bin/tevra pointing into it, the desktop entry with the tevra: link handler, icons, the AppStream metainfo, the
# manual page, the kiosk session's user unit, the copyright file and the changelog. `cpack -G DEB`
# (scripts/package) makes the .deb, its dependencies found by dpkg-shlibdeps.
if(NOT TARGET tevra OR NOT TARGET tevra_app)
  return()
endif()
include(GNUInstallDirs)

set(TEVRA_APP_ID "com.karvo.tevra")
set(_bundle "lib/tevra")
set(_packaging "${PROJECT_SOURCE_DIR}/packaging")

install(TARGETS tevra RUNTIME DESTINATION "${_bundle}")
install(TARGETS tevra_app LIBRARY DESTINATION "${_bundle}/lib")
install(TARGETS tevra_phone_numbers LIBRARY DESTINATION "${_bundle}/lib")
install(TARGETS tevra_svg LIBRARY DESTINATION "${_bundle}/lib")
install(TARGETS tevra_xlsx LIBRARY DESTINATION "${_bundle}/lib")
set(_shared "${CMAKE_INSTALL_DATADIR}/tevra")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/" DESTINATION "${_shared}/assets")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/ulvi_common/assets/" DESTINATION "${_shared}/packages/ulvi_common/assets")
# bin/tevra and the bundle's assets/ and packages/: relative links, so the tree stays relocatable; the program
# finds its bundle through /proc/self/exe, which resolves the link, and its assets next to itself.
install(CODE "
  set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${_root}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"../${_bundle}/tevra\" \"\${_root}/${CMAKE_INSTALL_BINDIR}/tevra\" SYMBOLIC)
  file(CREATE_LINK \"../../${_shared}/assets\" \"\${_root}/${_bundle}/assets\" SYMBOLIC)
  file(CREATE_LINK \"../../${_shared}/packages\" \"\${_root}/${_bundle}/packages\" SYMBOLIC)
")

install(FILES "${_packaging}/${TEVRA_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
configure_file("${_packaging}/${TEVRA_APP_ID}.metainfo.xml" "${CMAKE_CURRENT_BINARY_DIR}/${TEVRA_APP_ID}.metainfo.xml"
               @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${TEVRA_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Icons: the SVG, and PNG sizes drawn from it at build time.
install(FILES "${_packaging}/${TEVRA_APP_ID}.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(_pngs "")
  foreach(_size 16 24 32 48 64 128 256)
    set(_png "${CMAKE_CURRENT_BINARY_DIR}/icons/${_size}/${TEVRA_APP_ID}.png")
    add_custom_command(
      OUTPUT "${_png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/icons/${_size}"
      COMMAND "${RSVG_CONVERT}" -w ${_size} -h ${_size} -o "${_png}" "${_packaging}/${TEVRA_APP_ID}.svg"
      DEPENDS "${_packaging}/${TEVRA_APP_ID}.svg"
      COMMENT "Drawing the ${_size} px application icon")
    list(APPEND _pngs "${_png}")
    install(FILES "${_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps")
  endforeach()
  add_custom_target(tevra_icons ALL DEPENDS ${_pngs})
else()
  message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()

# The kiosk session's user unit, where systemd looks for the units of packages (enabled by nothing; the README
# gives the one line that does). It names the installed program by its absolute path, known only at install time.
install(CODE "
  file(READ \"${_packaging}/tevra-kiosk.service\" _unit)
  string(REPLACE \"@TEVRA_INSTALLED_PROGRAM@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tevra\" _unit \"\${_unit}\")
  set(_path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/tevra-kiosk.service\")
  file(WRITE \"\${_path}\" \"\${_unit}\")
  message(STATUS \"Installing: \${_path}\")
")

# The manual page and the changelog, compressed as Debian ships them (gzip -9n: no name, no time stamp, so the
# same text makes the same file); the copyright file as it is.
set(_docs "${CMAKE_INSTALL_DATADIR}/doc/tevra")
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  set(_gzipped "")
  # The package carries a Debian revision, so its changelog is the Debian one (changelog.Debian.gz).
  # The manual page names the program's version.
  configure_file("${_packaging}/tevra.1" "${CMAKE_CURRENT_BINARY_DIR}/packaging/tevra.1" @ONLY)
  foreach(_pair "${CMAKE_CURRENT_BINARY_DIR}/packaging/tevra.1|tevra.1.gz" "${_packaging}/changelog|changelog.Debian.gz")
    string(REPLACE "|" ";" _pair "${_pair}")
    list(GET _pair 0 _in)
    list(GET _pair 1 _out)
    add_custom_command(
      OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/packaging/${_out}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/packaging"
      COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" "${GZIP_PROGRAM}" "${_in}"
              "${CMAKE_CURRENT_BINARY_DIR}/packaging/${_out}"
      DEPENDS "${_in}"
      COMMENT "Compressing ${_out}"
      VERBATIM)
    list(APPEND _gzipped "${CMAKE_CURRENT_BINARY_DIR}/packaging/${_out}")
  endforeach()
  add_custom_target(tevra_package_docs ALL DEPENDS ${_gzipped})
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/packaging/tevra.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian.gz" DESTINATION "${_docs}")
endif()
install(FILES "${_packaging}/copyright" DESTINATION "${_docs}")
install(FILES "${_packaging}/tevra.lintian-overrides" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
        RENAME tevra)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tevra")
set(CPACK_PACKAGE_VENDOR "Karvo")
# One version everywhere: the program's own (--version, the about dialog, the metainfo) and the Debian revision.
set(CPACK_PACKAGE_VERSION "${TEVRA_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "care monitoring: sensor alerts for carers and administrators")
# The summary above comes first; CPack keeps these lines as they are: wrapped here under 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tevra shows carers the alerts of the sensors in residents' rooms (falls,
bed exits, long absences, missing returns to bed), on a desktop or full
screen on a care unit's kiosk, and gives administrators the screens to set
up users, rooms, sensors and their notifications.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://karvo.com")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Karvo Packaging <packaging@karvo.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: TLS for every HTTPS request, the GStreamer
# elements that play the alert sound and the event videos, and the flags of the phone field's country picker.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "glib-networking, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-gtk3, gstreamer1.0-libav, iso-flags-svg")
# Programs run when present: amixer of the kiosk's volume control; the smart-card tools of a kiosk's badge login
# only suggested, since they bring pcscd and a Perl GTK stack to every desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "alsa-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pcsc-tools, opensc")
# The private application library is found through the program's RUNPATH.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${TEVRA_BUNDLE_DIR}/lib")
include(CPack)
