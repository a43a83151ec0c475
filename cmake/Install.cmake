# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
#   games/wingfire                                the program
#   share/wingfire/assets/                        the asset pack (the program finds it from games/)
#   share/applications/wingfire.desktop           the menu entry (Exec: the installed program)
#   share/metainfo/org.wingfire.Wingfire.metainfo.xml  the software centres' description
#   share/icons/hicolor/{48,64,128,256}x.../apps/wingfire.png  the icon, drawn into the pack
#   share/man/man6/wingfire.6.gz                  the manual page, made from --help's table
#   share/doc/wingfire/copyright, changelog.gz    the licence and the package's changelog
include(GNUInstallDirs)

# The maintainer the package and its changelog name; a packager sets their own.
set(WINGFIRE_PACKAGE_MAINTAINER "The Wingfire developers <wingfire-dev@lists.wingfire.org>"
    CACHE STRING "Name and address of the Debian package's maintainer")
# The release's date (SOURCE_DATE_EPOCH, when set, makes it reproducible).
string(TIMESTAMP WINGFIRE_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP WINGFIRE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP WINGFIRE_MAN_DATE "%B %Y" UTC)

if(TARGET wingfire)
  install(TARGETS wingfire RUNTIME DESTINATION ${WINGFIRE_INSTALL_GAMES_DIR})
  # The contact sheet is a picture of the pack for whoever draws it, not part of the game.
  install(DIRECTORY ${WINGFIRE_ASSET_DIR}/ DESTINATION ${WINGFIRE_INSTALL_PACK_DIR}
          PATTERN contact_sheet.png EXCLUDE)
  # The menu entry starts the program where it is installed (a prefix's games/ need not be on
  # the PATH), so the entry is written at install time, when the prefix is known.
  set(desktop_in ${CMAKE_SOURCE_DIR}/shell/desktop/install/wingfire.desktop.in)
  install(CODE "
    set(WINGFIRE_EXEC \"\${CMAKE_INSTALL_PREFIX}/${WINGFIRE_INSTALL_GAMES_DIR}/wingfire\")
    configure_file(\"${desktop_in}\" \"${CMAKE_BINARY_DIR}/install-desktop/wingfire.desktop\" @ONLY)
    file(INSTALL \"${CMAKE_BINARY_DIR}/install-desktop/wingfire.desktop\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")")
  configure_file(${CMAKE_SOURCE_DIR}/shell/desktop/install/org.wingfire.Wingfire.metainfo.xml
                 ${CMAKE_BINARY_DIR}/install/org.wingfire.Wingfire.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/install/org.wingfire.Wingfire.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${WINGFIRE_ASSET_DIR}/Image/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
          RENAME wingfire.png)
  foreach(size 48 64 128)
    install(FILES ${WINGFIRE_ASSET_DIR}/Image/icon_${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME wingfire.png)
  endforeach()

  # Compressed as Debian wants them: the most, and without a name or time in the header.
  find_program(WINGFIRE_GZIP gzip REQUIRED)
  set(doc_dir ${CMAKE_BINARY_DIR}/install)
  add_custom_command(
    OUTPUT ${doc_dir}/wingfire.6.gz
    COMMAND wingfire_manpage "${WINGFIRE_MAN_DATE}" > ${doc_dir}/wingfire.6
    COMMAND ${WINGFIRE_GZIP} -9nf ${doc_dir}/wingfire.6
    DEPENDS wingfire_manpage
    COMMENT "Making the manual page"
    VERBATIM)
  configure_file(${CMAKE_SOURCE_DIR}/shell/desktop/install/changelog.in ${doc_dir}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${doc_dir}/changelog.gz
    COMMAND ${WINGFIRE_GZIP} -9nc ${doc_dir}/changelog > ${doc_dir}/changelog.gz
    DEPENDS ${doc_dir}/changelog
    VERBATIM)
  add_custom_target(install_docs ALL DEPENDS ${doc_dir}/wingfire.6.gz ${doc_dir}/changelog.gz)
  install(FILES ${doc_dir}/wingfire.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wingfire)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wingfire RENAME copyright)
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WINGFIRE_PACKAGE_MAINTAINER}")
# Extended description lines stay under 80 columns, as Debian's tools ask.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Fly a plane that fires by itself up a scrolling sky, shoot down waves\nof enemies and a boss, collect coins and power-ups, and buy and upgrade\nplanes. Steer with the keyboard, a gamepad or the mouse.")
# The libraries the program links are read from it by dpkg-shlibdeps; the fonts it draws its
# text with are data, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-wqy-microhei")
include(CPack)
