#!/usr/bin/env bash
# Starts the built program, as an installed copy would start.
set -euo pipefail
build=${1:-build}
exec "$build/vantorel"
