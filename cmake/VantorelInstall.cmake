# The installation (cmake --install, prefix /usr/local by default) and the
# Debian package made from it (make package):
#   bin/                       vantorel, vantorel-import, vantorel-backtest, vantorel-today
#   share/vantorel/            the user guide (help/) and the two empty race
#                              databases a new user's data folder receives
#   share/applications/        the desktop entry
#   share/icons/hicolor/       the icon, n x n PNGs and scalable SVG
#   share/metainfo/            the AppStream metadata
#   share/man/man1/            the manual pages of the programs
#   lib/systemd/user/          the daily update's service and timer (not
#                              enabled)
# The installed program finds its shared files as ../share/vantorel from its
# own folder (common/installpaths.h), so any prefix works.
include(GNUInstallDirs)

set(dist_source ${PROJECT_SOURCE_DIR}/dist)
set(dist_build ${PROJECT_BINARY_DIR}/dist)
set(app_id jp.vantorel.Vantorel)

# Made at build time: the empty databases and the icon's PNGs (drawn by the
# program's own code), the manual pages compressed as Debian ships them.
add_custom_command(OUTPUT ${dist_build}/databases/DezaZavo.mdb ${dist_build}/databases/DezaZavoSub.mdb
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist_build}/databases
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_build}/databases
  COMMAND $<TARGET_FILE:vantorel-makedb> ${dist_build}/databases
  DEPENDS vantorel-makedb
  COMMENT "Writing the empty race databases of the installation")
add_custom_command(OUTPUT ${dist_build}/icons.stamp
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:vantorel-makeicon> ${dist_build}/icons
  COMMAND ${CMAKE_COMMAND} -E touch ${dist_build}/icons.stamp
  DEPENDS vantorel-makeicon
  COMMENT "Drawing the icon of the installation")
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
set(man_outputs)
foreach(page ${man_pages})
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${dist_build}/man/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_build}/man
    COMMAND gzip -9 -n -c ${page} > ${dist_build}/man/${name}.gz
    DEPENDS ${page}
    VERBATIM)
  list(APPEND man_outputs ${dist_build}/man/${name}.gz)
endforeach()
configure_file(${dist_source}/${app_id}.metainfo.xml.in ${dist_build}/${app_id}.metainfo.xml @ONLY)
# The package's change log, in Debian's format, compressed as Debian ships it.
configure_file(${dist_source}/changelog.in ${dist_build}/changelog @ONLY)
add_custom_command(OUTPUT ${dist_build}/changelog.gz
  COMMAND gzip -9 -n -c ${dist_build}/changelog > ${dist_build}/changelog.gz
  DEPENDS ${dist_build}/changelog
  VERBATIM)
add_custom_target(vantorel_dist ALL DEPENDS ${dist_build}/databases/DezaZavo.mdb ${dist_build}/icons.stamp
  ${man_outputs} ${dist_build}/changelog.gz)

install(TARGETS vantorel vantorel-import vantorel-backtest vantorel-today RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel/help)
install(FILES ${dist_build}/databases/DezaZavo.mdb ${dist_build}/databases/DezaZavoSub.mdb
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel)
install(DIRECTORY ${dist_build}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${dist_source}/vantorel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${dist_build}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The copyright in Debian's machine-readable format, and the change log.
install(FILES ${dist_source}/copyright ${dist_build}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantorel)
# The user guide is the program's own data (F1 opens its pages in the
# program), not documentation to be left out: said so to lintian.
install(FILES ${dist_source}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME vantorel)
# systemd looks for user units in <prefix>/lib/systemd/user (not the
# multiarch library folder). The service and the desktop entry name the
# installed programs by their absolute paths, so that they run whatever the
# prefix and the user's PATH: written at install time, when the prefix is
# known (VantorelInstallEntries.cmake).
install(FILES ${dist_source}/vantorel-update.timer DESTINATION lib/systemd/user)
install(CODE "
  set(VT_DIST_SOURCE \"${dist_source}\")
  set(VT_DIST_BUILD \"${dist_build}\")
  set(VT_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VT_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(VT_APP_ID \"${app_id}\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VantorelInstallEntries.cmake)

# The Debian package: its dependencies are the packages of the libraries the
# programs link against (dpkg-shlibdeps), and a Japanese font.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vantorel)
set(CPACK_PACKAGE_CONTACT "Vantorel <info@vantorel.jp>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "race database and predictions of Japanese motorboat racing")
# The extended description in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION [=[Vantorel keeps a local database of the meetings, races, entrants, racers,
motors, boats, results, payouts and final odds of Japanese motorboat racing
(kyotei): race cards, results, odds from the official site, predictions and
their back-tests, printing, the race-day board, and the import of the racing
association's public files with a daily update.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.vantorel.jp)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "systemd")
include(CPack)
