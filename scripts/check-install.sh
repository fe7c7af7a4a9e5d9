#!/usr/bin/env bash
# The installation as a user gets it (the ctest test Install): installs the
# build into a temporary prefix and checks that it holds every file a
# desktop and the manual expect, that the desktop entry and the AppStream
# metadata pass their validators, that the manual pages format without
# warnings, that the installed programs answer --version and --help, and
# that the installed program, started on Qt's offscreen platform with an
# empty home, opens its main window on the empty databases it ships and
# finds its user guide under the prefix. The prefix holds a space, a "%" and
# a "$": the service and the desktop entry still name the installed
# programs. Under Xvfb the program's windows carry the class the desktop
# entry names, by which an X11 shell matches them to the entry.
#   scripts/check-install.sh BUILD_FOLDER VERSION
set -uo pipefail
build=${1:?build folder}
version=${2:?version}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The prefix as written in the service (systemd doubles "%" and "$") and in
# the desktop entry (a "$" escaped, "%" doubled).
prefix="$work/my apps%1\$HOME"
unit_prefix="$work/my apps%%1\$\$HOME"
entry_prefix="$work/my apps%%1\\\\\$HOME"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install"
  exit 1
fi

# Every file of the installation.
app_id=jp.vantorel.Vantorel
expected=(
  bin/vantorel bin/vantorel-import bin/vantorel-backtest bin/vantorel-today
  share/vantorel/DezaZavo.mdb share/vantorel/DezaZavoSub.mdb
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  share/icons/hicolor/scalable/apps/vantorel.svg
  share/man/man1/vantorel.1.gz share/man/man1/vantorel-import.1.gz share/man/man1/vantorel-backtest.1.gz
  share/man/man1/vantorel-today.1.gz
  lib/systemd/user/vantorel-update.service lib/systemd/user/vantorel-update.timer
  share/doc/vantorel/copyright share/doc/vantorel/changelog.gz
)
icon_sizes=(16 22 24 32 48 64 128 256)
for n in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${n}x${n}/apps/vantorel.png"); done
for page in "$source_dir"/docs/help/*; do expected+=("share/vantorel/help/$(basename "$page")"); done
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
for p in vantorel vantorel-import vantorel-backtest vantorel-today; do
  [ -x "$prefix/bin/$p" ] || fail "bin/$p is not executable"
done
# Only the programs a user runs: the build's own tools stay in the build.
extra=$(cd "$prefix/bin" && ls | grep -v -x -e vantorel -e vantorel-import -e vantorel-backtest -e vantorel-today)
[ -z "$extra" ] || fail "unexpected programs in bin/: $extra"

# Each PNG is as large as the folder of its size says.
pngs=()
for n in "${icon_sizes[@]}"; do pngs+=("$prefix/share/icons/hicolor/${n}x${n}/apps/vantorel.png"); done
while read -r folder size; do
  [ "$size" = "$folder" ] || fail "$folder/apps/vantorel.png is $size"
done < <(python3 - "${pngs[@]}" <<'PY'
import os, struct, sys
for path in sys.argv[1:]:
    folder = os.path.basename(os.path.dirname(os.path.dirname(path)))
    try:
        head = open(path, "rb").read(24)
    except OSError:
        continue  # said missing above
    ok = head[:8] == b"\x89PNG\r\n\x1a\n"
    print(folder, "%dx%d" % struct.unpack(">II", head[16:24]) if ok else "not-a-PNG")
PY
)

# The desktop's validators.
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" > "$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metadata's release is not $version"
# The entry starts the installed program by its absolute path (the prefix
# need not be on the PATH), and names the class of its windows.
grep -q -x -F "Exec=\"$entry_prefix/bin/vantorel\"" "$prefix/share/applications/$app_id.desktop" ||
  fail "the entry does not start $prefix/bin/vantorel: $(grep '^Exec=' "$prefix/share/applications/$app_id.desktop")"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$app_id.desktop")
[ -n "$wm_class" ] || fail "the entry names no StartupWMClass"

# The manual pages format without a warning.
for p in vantorel vantorel-import vantorel-backtest vantorel-today; do
  page="$prefix/share/man/man1/$p.1.gz"
  [ -f "$page" ] || continue
  MANWIDTH=80 man --warnings -l "$page" > "$work/$p.txt" 2> "$work/$p.err" || fail "man -l $p.1.gz"
  [ ! -s "$work/$p.err" ] || { cat "$work/$p.err"; fail "man -l $p.1.gz warns"; }
  grep -q "^NAME" "$work/$p.txt" && grep -q "EXIT STATUS" "$work/$p.txt" || fail "$p.1 lacks NAME or EXIT STATUS"
done

# The installed programs: --version, --help, a usage error.
for p in vantorel vantorel-import vantorel-backtest vantorel-today; do
  [ -x "$prefix/bin/$p" ] || continue
  out=$("$prefix/bin/$p" --version 2> "$work/err")
  [ $? -eq 0 ] && [ "$out" = "$p $version" ] && [ ! -s "$work/err" ] ||
    fail "$p --version printed '$out'"
  out=$("$prefix/bin/$p" --help 2> "$work/err")
  [ $? -eq 0 ] && [[ "$out" == "usage: $p"* ]] && [[ "$out" == *"Exit status"* ]] && [ ! -s "$work/err" ] ||
    fail "$p --help"
done
for p in vantorel vantorel-import vantorel-backtest vantorel-today; do
  [ -x "$prefix/bin/$p" ] || continue
  out=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/$p" --no-such-option 2> "$work/err")
  rc=$?
  [ $rc -eq 2 ] && [ -z "$out" ] && grep -q "usage: $p" "$work/err" || fail "$p usage error: status $rc"
done

# The installed daily update runs the installed import by its absolute path
# (whatever the prefix), after the day's last races; it is not enabled.
grep -q -x -F "ExecStart=\"$unit_prefix/bin/vantorel-import\" --update" "$prefix/lib/systemd/user/vantorel-update.service" ||
  fail "the service does not run $prefix/bin/vantorel-import --update: $(grep '^ExecStart=' "$prefix/lib/systemd/user/vantorel-update.service")"
# systemd reads the command as that program.
if command -v systemd-analyze > /dev/null; then
  SYSTEMD_LOG_LEVEL=err systemd-analyze --user verify --man=no "$prefix/lib/systemd/user/vantorel-update.service" \
    > "$work/verify.log" 2>&1
  grep -q "is not executable\|No such file\|bad unit file\|Failed to parse\|Invalid" "$work/verify.log" &&
    fail "systemd-analyze: $(cat "$work/verify.log")"
fi
# The AppStream metadata provides every installed program.
for p in vantorel vantorel-import vantorel-backtest vantorel-today; do
  grep -q -x -F "    <binary>$p</binary>" "$prefix/share/metainfo/jp.vantorel.Vantorel.metainfo.xml" ||
    fail "the metadata does not provide $p"
done
grep -q '^OnCalendar=\*-\*-\* 22:30:00$' "$prefix/lib/systemd/user/vantorel-update.timer" ||
  fail "the timer does not run at 22:30"

# The installed program with an empty home.
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
  QT_QPA_PLATFORM=offscreen VANTOREL_REPORT_STARTED=1 \
  timeout 120 "$prefix/bin/vantorel" > "$work/started.txt" 2> "$work/started.err"
rc=$?
[ $rc -eq 0 ] || { cat "$work/started.err"; fail "the installed program ended with status $rc"; }
grep -q -x 'main-window: shown Vantorel' "$work/started.txt" || fail "no main window: $(cat "$work/started.txt")"
grep -q -x "help: found $prefix/share/vantorel/help/index.html" "$work/started.txt" ||
  fail "the guide is not found under the prefix: $(grep '^help:' "$work/started.txt")"
data="$home/.local/share/Vantorel"
grep -q -x "database: $data/DezaZavo.mdb" "$work/started.txt" || fail "not on the data folder's database"
grep -q -x "desktop-file: $app_id" "$work/started.txt" || fail "the windows are not matched to the menu entry"
# The class of the program's windows on X11, as a shell reads it, is the
# one the entry names.
if command -v xvfb-run > /dev/null && command -v xwininfo > /dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    mkdir -p "$1"
    env -i PATH=/usr/bin:/bin HOME="$1" XDG_RUNTIME_DIR="$2" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
      LANG=C.UTF-8 QT_QPA_PLATFORM=xcb "$3" > /dev/null 2>&1 &
    pid=$!
    # The main window (titled Vantorel) with its class: ("instance" "class").
    for _ in $(seq 1 300); do
      if xwininfo -root -tree 2> /dev/null | grep -F "\"Vantorel\": (\""; then
        break
      fi
      sleep 0.2
    done
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    true' _ "$work/home-x11" "$work/runtime" "$prefix/bin/vantorel" > "$work/wmclass.txt" 2>&1
  grep -q -F "\"Vantorel\": (\"vantorel\" \"$wm_class\")" "$work/wmclass.txt" ||
    fail "the windows' class is not the entry's $wm_class: $(cat "$work/wmclass.txt")"
else
  fail "xvfb-run and xwininfo (x11-utils) are needed to read the windows' class"
fi
for db in DezaZavo.mdb DezaZavoSub.mdb; do
  [ -f "$data/$db" ] && [ -w "$data/$db" ] || fail "$db not copied into the data folder"
done

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "installation checked"
