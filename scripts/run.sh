#!/usr/bin/env bash
# Starts the built program, as an installed copy would start. Like an
# installer, it first puts the two empty race databases into the default
# data folder when that folder holds no database yet.
set -euo pipefail
build=${1:-build}
bin="$build/src"
if [ -x "$build/vantorel" ]; then bin="$build"; fi
data="${XDG_DATA_HOME:-$HOME/.local/share}/Vantorel"
mkdir -p "$data"
if ! compgen -G "$data/*.mdb" > /dev/null; then
  "$bin/vantorel-makedb" "$data"
fi
exec "$bin/vantorel"
