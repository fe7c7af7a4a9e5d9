#!/usr/bin/env bash
# Fails when a source folder includes a file of a folder that is not below it
# (docs/STYLE.md, "Layers"), or when the headers of a folder include each
# other in a circle. Run by the tests (ctest test "Layers").
#
# Usage: check-layers.sh [SOURCE FOLDER]  (default: src beside this script)
set -u
cd "${1:-$(dirname "$0")/../src}" || exit 2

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

# Include circles. A header and the sources of its folder named after it
# (learn/linear.h, learn/linear.cpp, learn/linearfit.cpp; a source belongs
# to the header with the longest such name) are one part; a part uses the
# parts whose headers any of its files includes. Parts that use each other
# in a circle can be neither understood nor changed one at a time: the
# folder is reported with the circle and the includes that close it. Every
# folder is checked, with its subfolders (a room of the folder's library,
# as prediction/learn) in the same graph.
python3 - <<'PY' || status=1
import os, re, sys

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
status = 0
for folder in sorted(d for d in os.listdir(".") if os.path.isdir(d)):
    # The folder's files and its rooms' (a subfolder's files, as
    # "learn/model.h"): one graph, so that a circle through a room and the
    # rest of its folder is found too.
    files = {}
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            key = os.path.relpath(os.path.join(root, name), folder)
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                files[key] = [(n, m.group(1)) for n, line in enumerate(f, 1) if (m := include.match(line))]
    headers = [n for n in files if n.endswith(".h")]

    def part(name):
        if name.endswith(".h"):
            return name
        stem = name[: -len(".cpp")]
        room = os.path.dirname(name)
        owners = [h for h in headers if os.path.dirname(h) == room and stem.startswith(h[: -len(".h")])]
        return max(owners, key=len) if owners else name

    uses = {}  # part -> {used part: (file, line)}
    for name, incs in files.items():
        for line, target in incs:
            if not target.startswith(folder + "/"):
                continue
            h = target[len(folder) + 1 :]
            if h in files and h != part(name):
                uses.setdefault(part(name), {}).setdefault(h, (name, line))
    # Tarjan's strongly connected parts.
    index, low, stack, on, circles = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(uses.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            c = []
            while True:
                w = stack.pop()
                on.discard(w)
                c.append(w)
                if w == v:
                    break
            if len(c) > 1:
                circles.append(sorted(c))

    sys.setrecursionlimit(10000)
    for v in sorted(uses):
        if v not in index:
            visit(v)
    for c in circles:
        status = 1
        print(f"src/{folder}: include circle among " + ", ".join(c))
        for v in c:
            for w, (name, line) in sorted(uses.get(v, {}).items()):
                if w in c:
                    print(f"  src/{folder}/{name}:{line}: includes {folder}/{w}")
sys.exit(status)
PY
exit $status
