#!/usr/bin/env bash
# Fails when a command-line tool given needs one of Qt's window libraries
# (widgets, GUI, charts, printing, OpenGL): they start as command-line
# programs do (src/CMakeLists.txt). Run by the tests (ctest test
# "ToolsWithoutWindows").
set -u
status=0
for tool in "$@"; do
  if ! needed=$(readelf -d "$tool" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); then
    echo "$tool: not readable"
    status=1
    continue
  fi
  [ -n "$needed" ] || { echo "$tool: no dynamic section"; status=1; continue; }
  windows=$(echo "$needed" | grep -E '^libQt6(Gui|Widgets|Charts|PrintSupport|OpenGL|OpenGLWidgets)\.so' || true)
  if [ -n "$windows" ]; then
    echo "$tool needs window libraries:" $windows
    status=1
  fi
done
exit $status
