#!/usr/bin/env bash
# Fails when a source folder includes a file of a folder that is not below it
# (docs/STYLE.md, "Layers"). Run by the tests (ctest test "Layers").
set -u
cd "$(dirname "$0")/../src" || exit 2

below_views="platform common data prediction"
declare -A allowed=(
  [platform]="platform"
  [common]="platform common"
  [data]="platform common data"
  [prediction]="platform common data prediction"
  [predictview]="platform common data prediction predictview"
  [racecard]="$below_views racecard"
  [prerace]="$below_views predictview prerace"
  [results]="$below_views racecard results"
  [odds]="$below_views racecard odds"
  [racer]="$below_views racer"
  [motorboat]="$below_views motorboat"
  [marks]="$below_views marks"
  [analysis]="$below_views analysis"
  [printing]="$below_views printing"
  [pubdata]="$below_views prerace pubdata"
  [raceday]="$below_views predictview racecard prerace results odds racer motorboat marks analysis printing pubdata raceday"
)

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  # One pass over the folder: every include of another folder's file whose
  # folder is not allowed is printed with its place.
  hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "$folder" 2>/dev/null |
    awk -v allowed=" ${allowed[$folder]} " -v folder="$folder" '{
      line = $0
      sub(/^[^"]*"/, "", line)
      sub(/\/.*/, "", line)
      if (index(allowed, " " line " ") == 0) print "src/" $0 ": " folder " may not include " line "/"
    }')
  if [ -n "$hits" ]; then
    echo "$hits"
    status=1
  fi
done
exit $status
