#!/usr/bin/env bash
# The cases of check-layers.sh's include circles: small source trees, each
# with the verdict the check must give. Run by the tests (ctest test
# "LayersCases").
#
# Usage: check-layers-test.sh [CHECK]  (default: the check beside it)
set -u
check=${1:-$(dirname "$0")/check-layers.sh}
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME EXPECTED-STATUS FILE=INCLUDES... : writes the files of the case
# (each including the headers listed after "=", comma-separated) and runs
# the check over them.
case_of() {
  local name=$1 expected=$2
  shift 2
  local tree="$work/$name"
  mkdir -p "$tree"
  for spec in "$@"; do
    local file=${spec%%=*} includes=${spec#*=}
    mkdir -p "$tree/$(dirname "$file")"
    : >"$tree/$file"
    IFS=, read -ra list <<<"$includes"
    for inc in "${list[@]}"; do
      [ -n "$inc" ] && echo "#include \"$inc\"" >>"$tree/$file"
    done
  done
  local out status
  out=$("$check" "$tree" 2>&1)
  status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "$name: status $status, not $expected"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

# Two headers that include each other.
case_of headers 1 prediction/a.h=prediction/b.h prediction/b.h=prediction/a.h
# A header whose source includes a header that includes it back (the
# circle of a part: the header and the sources named after it).
case_of source 1 prediction/a.h=prediction/b.h prediction/b.h= prediction/b.cpp=prediction/b.h,prediction/a.h
# A source belongs to the header of the longest name it begins with:
# learnfitwalk.cpp is learnfit.h's, which may include learn.h.
case_of longest 0 prediction/learn.h= prediction/learnfit.h=prediction/learn.h \
  prediction/learnfitwalk.cpp=prediction/learnfit.h,prediction/learn.h prediction/learn.cpp=prediction/learn.h
# The same chains without the way back.
case_of chain 0 prediction/a.h=prediction/b.h prediction/b.h=prediction/c.h prediction/c.h= \
  prediction/b.cpp=prediction/b.h,prediction/c.h prediction/a.cpp=prediction/a.h,prediction/c.h
case_of shared 0 prediction/learn.h=prediction/learnfeatures.h prediction/learnfeatures.h= \
  prediction/learnfeatures.cpp=prediction/learnfeatures.h prediction/learn.cpp=prediction/learn.h
# Headers of two folders may not make a circle inside either.
case_of folders 0 common/a.h= prediction/a.h=common/a.h prediction/a.cpp=prediction/a.h

# A room of a folder (a subfolder of its library) is in the folder's graph:
# a circle through the room and the folder is found, and so is one inside
# the room; a room's source belongs to a header of its own room only.
case_of room 1 prediction/a.h=prediction/learn/b.h prediction/learn/b.h= \
  prediction/learn/b.cpp=prediction/learn/b.h,prediction/a.h
case_of inroom 1 prediction/learn/a.h=prediction/learn/b.h prediction/learn/b.h=prediction/learn/a.h
case_of roomchain 0 prediction/a.h=prediction/learn/b.h prediction/learn/b.h=prediction/c.h prediction/c.h= \
  prediction/learn/bfit.cpp=prediction/learn/b.h,prediction/c.h prediction/b.cpp=prediction/a.h

# Every folder is checked, the shell's and the platform's too.
case_of platform 1 platform/a.h=platform/b.h platform/b.h= platform/b.cpp=platform/b.h,platform/a.h
case_of app 1 app/a.h= app/a.cpp=app/a.h,app/b.h app/b.h= app/b.cpp=app/b.h,app/a.h

echo "$((11 - failures)) of 11 cases right"
[ "$failures" -eq 0 ]
