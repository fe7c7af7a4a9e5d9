#!/usr/bin/env bash
# Runs every test executable of a build folder whole, one process each, up
# to JOBS at a time (the sanitizer build: one process per test, as ctest
# starts them, would spend most of the run starting instrumented processes).
# Shows the output of each executable that fails; fails when any does.
#   scripts/run-test-executables.sh BUILD_FOLDER [JOBS]
set -uo pipefail
build="$1"
jobs="${2:-$(nproc)}"
logs="$build/test-logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

mapfile -t executables < <(find "$build/tests" -maxdepth 1 -type f -executable -name 'test_*' | sort)
if [ ${#executables[@]} -eq 0 ]; then
  echo "no test executables in $build/tests" >&2
  exit 1
fi

run_one() {
  local exe="$1" name log status
  name="$(basename "$1")"
  log="$2/$name.log"
  timeout 1800 "$exe" --gtest_brief=1 >"$log" 2>&1
  status=$?
  if [ "$status" -eq 0 ]; then
    echo "passed: $name"
  else
    echo "FAILED: $name (exit $status)"
    cat "$log"
    return 1
  fi
}
export -f run_one

printf '%s\n' "${executables[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$logs"
