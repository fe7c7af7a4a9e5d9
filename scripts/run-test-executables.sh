#!/usr/bin/env bash
# Runs test executables of a build folder in a few processes each (GoogleTest
# shards), up to JOBS processes at a time (the sanitizer build: one process
# per test, as ctest starts them, would spend most of the run starting
# instrumented processes). Shows the output of each process that fails; fails
# when any does.
#   scripts/run-test-executables.sh BUILD_FOLDER [JOBS [NAME...]]
# NAMEs are executables of BUILD_FOLDER/tests (test_platform, ...); without
# them every test executable runs.
set -uo pipefail
build="$1"
jobs="${2:-$(nproc)}"
shift $(($# < 2 ? $# : 2))
export TEST_LOGS="$build/test-logs"
mkdir -p "$TEST_LOGS"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

if [ $# -gt 0 ]; then
  executables=()
  for name in "$@"; do executables+=("$build/tests/$name"); done
else
  mapfile -t executables < <(find "$build/tests" -maxdepth 1 -type f -executable -name 'test_*' | sort)
fi
if [ ${#executables[@]} -eq 0 ]; then
  echo "no test executables in $build/tests" >&2
  exit 1
fi
for exe in "${executables[@]}"; do
  if [ ! -x "$exe" ]; then
    echo "no test executable $exe" >&2
    exit 1
  fi
done

run_one() {
  local exe="$1" shard="$2" shards="$3" name log status
  name="$(basename "$exe")"
  log="$TEST_LOGS/$name.$shard.log"
  GTEST_SHARD_INDEX="$shard" GTEST_TOTAL_SHARDS="$shards" timeout "${TEST_SHARD_TIMEOUT:-1800}" "$exe" >"$log" 2>&1
  status=$?
  if [ "$status" -eq 0 ]; then
    echo "passed: $name (shard $((shard + 1)) of $shards)"
  else
    echo "FAILED: $name (shard $((shard + 1)) of $shards, exit $status)"
    # What the tests said, without the lines of each test started and passed;
    # a shard stopped by the time limit also names the test it was in.
    grep -v -e '^\[ RUN      \]' -e '^\[       OK \]' "$log"
    if [ "$status" -eq 124 ]; then
      echo "stopped after ${TEST_SHARD_TIMEOUT:-1800} s in: $(grep '^\[ RUN      \]' "$log" | tail -n 1)"
    fi
    return 1
  fi
}
export -f run_one

# As many shards of each executable as processes run at a time: the longest
# executable does not hold the run up on one processor.
for exe in "${executables[@]}"; do
  for ((i = 0; i < jobs; ++i)); do echo "$exe $i $jobs"; done
done | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _
