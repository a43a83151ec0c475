# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
#   bin/wingfire                                  the program
#   share/wingfire/assets/                        the asset pack (the program finds it from bin/)
#   share/applications/wingfire.desktop           the menu entry
#   share/icons/hicolor/256x256/apps/wingfire.png the icon, drawn into the pack
include(GNUInstallDirs)

if(TARGET wingfire)
  install(TARGETS wingfire RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The contact sheet is a picture of the pack for whoever draws it, not part of the game.
  install(DIRECTORY ${WINGFIRE_ASSET_DIR}/ DESTINATION ${WINGFIRE_INSTALL_PACK_DIR}
          PATTERN contact_sheet.png EXCLUDE)
  install(FILES ${CMAKE_SOURCE_DIR}/shell/desktop/install/wingfire.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${WINGFIRE_ASSET_DIR}/Image/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
          RENAME wingfire.png)
endif()

set(CPACK_PACKAGE_NAME wingfire)
set(CPACK_PACKAGE_VENDOR "The Wingfire developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Portrait, vertically scrolling plane shooter")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Wingfire developers <wingfire@localhost>")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Fly a plane that follows the mouse and fires by itself up a scrolling sky, shoot down\n waves of enemies and a boss, collect coins and power-ups, and buy and upgrade planes.")
# The libraries the program links are read from it by dpkg-shlibdeps; the fonts it draws its
# text with are data, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-wqy-microhei")
include(CPack)
