# Installing the game as a Linux desktop expects (GNUInstallDirs paths under the prefix):
#   bin/fourcorners                         the game
#   share/fourcorners/                      its data (scenes, prefabs, materials)
#   share/applications/ID.desktop           the desktop entry
#   share/metainfo/ID.metainfo.xml          the AppStream description
#   share/icons/hicolor/NxN/apps/ID.png     the icon at the theme's sizes
#   share/man/man6/fourcorners.6.gz         the manual page
# and a .deb of the same tree through CPack (scripts/package.sh builds it).

# The icon at each size, written by a small program of ours from the same drawing the window
# uses (src/app/game_icon.cpp).
set(FC_ICON_SIZES 16 22 24 32 48 64 128 256 512)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
add_executable(fc_make_icons tools/make_icons.cpp)
target_link_libraries(fc_make_icons PRIVATE fc_app_icon PkgConfig::STB)
set(FC_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(FC_ICON_FILES "")
foreach(size ${FC_ICON_SIZES})
  list(APPEND FC_ICON_FILES ${FC_ICON_DIR}/${size}x${size}/apps/${FC_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${FC_ICON_FILES}
                   COMMAND fc_make_icons ${FC_ICON_DIR} ${FC_APP_ID} ${FC_ICON_SIZES}
                   DEPENDS fc_make_icons
                   COMMENT "Drawing the icon at each size")

# The desktop entry and the metainfo carry the identifier and the version.
# The date of this version's release, for the metainfo; set with the version.
set(FC_RELEASE_DATE 2026-12-25)
configure_file(packaging/fourcorners.desktop.in ${CMAKE_BINARY_DIR}/packaging/${FC_APP_ID}.desktop
               @ONLY)
configure_file(packaging/fourcorners.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${FC_APP_ID}.metainfo.xml @ONLY)
# Debian installs manual pages compressed; -n leaves the time out, so builds compare.
configure_file(packaging/fourcorners.6.in ${CMAKE_BINARY_DIR}/packaging/fourcorners.6 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/fourcorners.6.gz
                   COMMAND gzip -9 -n -f -k ${CMAKE_BINARY_DIR}/packaging/fourcorners.6
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/fourcorners.6
                   COMMENT "Compressing the manual page")
add_custom_target(fc_desktop_files ALL DEPENDS ${FC_ICON_FILES}
                                               ${CMAKE_BINARY_DIR}/packaging/fourcorners.6.gz)

install(TARGETS fourcorners RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/fourcorners)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${FC_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${FC_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${FC_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_BINARY_DIR}/packaging/fourcorners.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The .deb. Its library dependencies are worked out by dpkg-shlibdeps from what the binary
# links; what it only opens at run time is listed by hand: the GL and EGL libraries (loaded by
# libepoxy and the UI's GL backend) and the UI's font.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fourcorners)
set(CPACK_PACKAGE_VENDOR "The Four Corners developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D car-parking game: drive into the bay before the time runs out")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a car in the garage, pick one of ten levels, and drive through the level into a\n"
    "parking bay marked by four corner triggers before the countdown runs out. Completed\n"
    "levels unlock the next one and pay cash for the other cars.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Four Corners developers <maintainers@fourcorners.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
