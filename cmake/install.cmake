# Installation as a Debian desktop program: one relocatable bundle under lib/tevra/ (the program, its
# application library and the phone numbers' library in lib/, the assets it finds next to itself), bin/tevra
# pointing into it, the desktop entry with the tevra: link handler, icons, the AppStream metainfo and the kiosk
# session unit. `cpack -G DEB` (scripts/package) makes the .deb, its dependencies found by dpkg-shlibdeps.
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
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/" DESTINATION "${_bundle}/assets")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/ulvi_common/assets/" DESTINATION "${_bundle}/packages/ulvi_common/assets")
# bin/tevra: a relative link, so the tree stays relocatable; the program finds its bundle through
# /proc/self/exe, which resolves the link.
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"../${_bundle}/tevra\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tevra\" SYMBOLIC)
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

# The kiosk session unit names the installed program by its absolute path, known only at install time.
install(CODE "
  file(READ \"${_packaging}/tevra-kiosk.service\" _unit)
  string(REPLACE \"@TEVRA_INSTALLED_PROGRAM@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tevra\" _unit \"\${_unit}\")
  file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/tevra/kiosk/tevra-kiosk.service\" \"\${_unit}\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/tevra/kiosk/tevra-kiosk.service\")
")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tevra")
set(CPACK_PACKAGE_VENDOR "Karvo")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Care monitoring: sensor alerts for carers and administrators")
set(CPACK_PACKAGE_DESCRIPTION
    "Tevra shows carers the alerts of the sensors in residents' rooms (falls, bed exits, long absences, missing returns to bed), on a desktop or full screen on a care unit's kiosk.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Karvo")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: TLS for every HTTPS request, the GStreamer
# elements that play the alert sound and the event videos, and the flags of the phone field's country picker.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "glib-networking, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-gtk3, gstreamer1.0-libav, iso-flags-svg")
# Programs run when present: the smart-card tools of badge login, amixer of the kiosk's volume control.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pcsc-tools, opensc, alsa-utils")
# The private application library is found through the program's RUNPATH.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${TEVRA_BUNDLE_DIR}/lib")
include(CPack)
