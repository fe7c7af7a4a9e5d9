#!/usr/bin/env bash
# The Debian package of `make package` (CI): its name, version and
# architecture, its file list (every file of the installation under /usr,
# nothing of the build's own tools or tests) and its dependencies (the
# packages of the libraries the programs link against, no development
# package), and lintian's checks (no error, no warning). With --install it
# is then installed with apt-get, the installed program started offscreen
# with an empty home, and removed again: for a fresh machine (CI), as root.
#   scripts/check-package.sh BUILD_FOLDER VERSION [--install]
set -uo pipefail
build=${1:?build folder}
version=${2:?version}
install=${3:-}
arch=$(dpkg --print-architecture)
deb="$build/vantorel_${version}_${arch}.deb"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -f "$deb" ] || { echo "FAIL: no $deb"; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = vantorel ] || fail "Package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture"

files=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
app_id=jp.vantorel.Vantorel
for f in /usr/bin/vantorel /usr/bin/vantorel-import /usr/bin/vantorel-backtest /usr/bin/vantorel-today \
  /usr/share/vantorel/help/index.html /usr/share/vantorel/DezaZavo.mdb /usr/share/vantorel/DezaZavoSub.mdb \
  /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
  /usr/share/icons/hicolor/16x16/apps/vantorel.png /usr/share/icons/hicolor/256x256/apps/vantorel.png \
  /usr/share/icons/hicolor/scalable/apps/vantorel.svg \
  /usr/share/man/man1/vantorel.1.gz /usr/share/man/man1/vantorel-import.1.gz \
  /usr/share/man/man1/vantorel-backtest.1.gz /usr/share/man/man1/vantorel-today.1.gz \
  /usr/lib/systemd/user/vantorel-update.service /usr/lib/systemd/user/vantorel-update.timer \
  /usr/share/doc/vantorel/copyright /usr/share/doc/vantorel/changelog.gz; do
  grep -q -x -F "$f" <<< "$files" || fail "the package lacks $f"
done
outside=$(grep -v -e '/$' -e '^/usr/' <<< "$files")
[ -z "$outside" ] || fail "files outside /usr: $outside"
tools=$(grep -E 'makedb|makeclip|makeicon|test_|gtest|benchmark|\.a$|/include/' <<< "$files")
[ -z "$tools" ] || fail "build files in the package: $tools"

depends=$(dpkg-deb -f "$deb" Depends)
# The names of the packages, alternatives each on a line.
names=$(tr ',|' '\n\n' <<< "$depends" | sed -e 's/^ *//' -e 's/ .*//')
for p in libqt6widgets6 libqt6gui6 libqt6network6 libqt6printsupport6 libqt6charts6 libsqlite3-0 \
  libmspack0 zlib1g libarchive13 libcups2 libxgboost0 libstdc++6 libc6; do
  grep -q -x -F "$p" <<< "$names" || fail "Depends lacks $p: $depends"
done
grep -q 'fonts-noto-cjk | fonts-ipafont-gothic' <<< "$depends" || fail "Depends lacks a Japanese font"
dev=$(grep -E -e '-dev$' -e 'libgtest|libgmock|libbenchmark|libgcab' <<< "$names" || true)
[ -z "$dev" ] || fail "development packages in Depends: $dev"

# Debian's own checks of a package: any error fails; warnings and notes are
# printed. The user guide is the program's data, as the package's override
# says. lintian is installed here, for CI, when it is missing.
if ! command -v lintian > /dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends lintian \
    > "$build/lintian-install.log" 2>&1 || fail "installing lintian: $(tail -3 "$build/lintian-install.log")"
fi
if command -v lintian > /dev/null; then
  lintian --tag-display-limit 0 "$deb" > "$build/lintian.log" 2>&1
  grep -v -e 'running with root privileges' "$build/lintian.log" || true
  if grep -q '^E: ' "$build/lintian.log"; then fail "lintian reports errors"; fi
  grep -q '^W: ' "$build/lintian.log" && fail "lintian reports warnings"
fi

if [ "$install" = --install ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q "$(realpath "$deb")" > "$build/package-install.log" 2>&1 ||
    { tail -20 "$build/package-install.log"; fail "apt-get install"; }
  [ "$(vantorel --version)" = "vantorel $version" ] || fail "the installed vantorel --version"
  work=$(mktemp -d)
  mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen VANTOREL_REPORT_STARTED=1 timeout 120 vantorel > "$work/started.txt" 2>&1
  grep -q -x 'main-window: shown Vantorel' "$work/started.txt" &&
    grep -q -x 'help: found /usr/share/vantorel/help/index.html' "$work/started.txt" ||
    { cat "$work/started.txt"; fail "the installed program did not start on its files"; }
  rm -rf "$work"
  apt-get remove -y -q vantorel >> "$build/package-install.log" 2>&1 || fail "apt-get remove"
  left=$(for f in $files; do [ -e "$f" ] && [ ! -d "$f" ] && echo "$f"; done)
  [ -z "$left" ] || fail "files left after removal: $left"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "package checked: $deb"
