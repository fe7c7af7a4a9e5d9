# Run by cmake --install (install(SCRIPT)): the installed files that name
# the installed programs by their absolute paths, written when the prefix is
# known (the Debian package's staging installs under /usr, its final
# prefix): the daily update's service and the desktop entry. Each path is
# escaped as its reader requires, so that a prefix with a space, "%", "$",
# a quote or a backslash still names the installed program.
# Set before: VT_DIST_SOURCE, VT_DIST_BUILD, VT_BINDIR, VT_DATADIR, VT_APP_ID.
set(vt_prefix "${CMAKE_INSTALL_PREFIX}")
if(DEFINED CPACK_PACKAGING_INSTALL_PREFIX AND NOT "${CPACK_PACKAGING_INSTALL_PREFIX}" STREQUAL "")
  set(vt_prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()

# One word of a systemd command line (systemd.syntax(7), systemd.service(5)):
# in double quotes, with "\" and the quote escaped by a backslash, the
# specifiers' "%" doubled and the variables' "$" doubled.
function(vt_unit_word out path)
  string(REPLACE "\\" "\\\\" w "${path}")
  string(REPLACE "\"" "\\\"" w "${w}")
  string(REPLACE "%" "%%" w "${w}")
  string(REPLACE "$" "$$" w "${w}")
  set(${out} "\"${w}\"" PARENT_SCOPE)
endfunction()

# The program of a desktop entry's Exec (the Desktop Entry Specification):
# as it stands when it holds no reserved character (/usr/bin/vantorel);
# else in double quotes, with the quote, "`", "$" and "\" escaped by a
# backslash, then the backslashes of that escaped again as the value's own
# escapes ask, and the field codes' "%" doubled.
function(vt_desktop_word out path)
  if(path MATCHES "^[A-Za-z0-9/._+-]+$")
    set(${out} "${path}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\\" "\\\\" w "${path}")
  string(REPLACE "\"" "\\\"" w "${w}")
  string(REPLACE "`" "\\`" w "${w}")
  string(REPLACE "$" "\\$" w "${w}")
  string(REPLACE "\\" "\\\\" w "${w}")
  string(REPLACE "%" "%%" w "${w}")
  set(${out} "\"${w}\"" PARENT_SCOPE)
endfunction()

vt_unit_word(VANTOREL_IMPORT "${vt_prefix}/${VT_BINDIR}/vantorel-import")
set(UNIT_DIR "${vt_prefix}/lib/systemd/user")
configure_file("${VT_DIST_SOURCE}/vantorel-update.service.in" "${VT_DIST_BUILD}/vantorel-update.service" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/user" TYPE FILE
  FILES "${VT_DIST_BUILD}/vantorel-update.service")

vt_desktop_word(VANTOREL "${vt_prefix}/${VT_BINDIR}/vantorel")
configure_file("${VT_DIST_SOURCE}/${VT_APP_ID}.desktop.in" "${VT_DIST_BUILD}/${VT_APP_ID}.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VT_DATADIR}/applications" TYPE FILE
  FILES "${VT_DIST_BUILD}/${VT_APP_ID}.desktop")
