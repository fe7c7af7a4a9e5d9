#!/usr/bin/env python3
"""Checks the units of the unity build for names that a file's neighbours
would see.

    scripts/check-unity-names.py <build folder>

In a unity build (VANTOREL_UNITY) CMake compiles the files of a batch as one
unit, which it writes as Unity/unity_<n>_cxx.cxx beside the target's objects.
What a file keeps to itself when compiled alone is then seen by the files
after it: the names of its anonymous namespaces (one namespace for the whole
unit), its namespace-scope statics, its macros and its using-directives; and
the headers one file includes are seen by the others. A name met twice may
make a call pick another overload or a constant another value without a word
from the compiler, so each of these is an error here:

  - a file-local name of one file that another file of the unit declares as
    file-local too;
  - a file-local name of one file that a header of ours (under src/ or
    tests/) declares, when another file of the unit includes that header
    (whether or not the file itself does: its name hides the header's in the
    files after it);
  - a file-local name of one file that a namespace declares which another
    file of the unit makes visible with `using namespace`;
  - a macro of one file left defined at its end whose name another file of
    the unit uses.

Prints each clash and ends with status 1 if there is one, 0 otherwise; with
--self-test, runs its table of cases.

    scripts/check-unity-names.py --groups <batch> <list> <cmake file>

makes the units (cmake/VantorelTargets.cmake runs it when CMake configures
the build): <list> holds a target's name and a .cpp file of it a line, tab
between; each file goes into the first unit of its target that has room
(fewer than <batch> files) and no file it would clash with as above, and
<cmake file> receives each file's unit (its UNITY_GROUP). So two files whose
names would meet are compiled in different units rather than alone. A file
that cannot share a unit with any other goes into cmake/unity-alone.txt with
the reason. A unit made before a file's names changed may hold a clash: this
check finds it, and configuring the build again makes the units anew.
"""

import glob
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Using-directives every file has, for literals only.
# GoogleTest's printers: one overload per printed type, found through the
# type's namespace, so two files' printers of different types never meet.
OVERLOAD_SETS = {"PrintTo"}

HARMLESS_DIRECTIVES = {"Qt::StringLiterals", "Qt::Literals::StringLiterals",
                       "std::literals", "std::string_literals", "std::chrono_literals"}

KEYWORDS = {"const", "constexpr", "static", "inline", "extern", "volatile", "mutable",
            "unsigned", "signed", "long", "short", "int", "char", "bool", "double", "float",
            "void", "auto", "struct", "class", "enum", "union", "typename", "template",
            "consteval", "constinit", "thread_local", "operator", "noexcept", "override",
            "final", "decltype", "return", "if", "for", "while", "switch", "sizeof",
            "alignas", "nodiscard", "maybe_unused", "std", "Q_OBJECT"}


def strip(text):
    """The text without comments, string and character literals (kept as
    empty quotes) and preprocessor lines other than #define, #undef and
    #include (with continuation lines joined)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
            else:
                out.append(c)
                i += 1
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                # A digit separator (1'000).
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                if text[j] == "\\":
                    j += 1
                elif text[j] == "\n":
                    break
                j += 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    lines = "".join(out).replace("\\\n", " ").split("\n")
    return lines


class Names:
    """What a file declares: file-local names, names at namespace scope
    (with their namespace), macros left defined, using-directives and the
    files of ours it includes."""

    def __init__(self):
        self.local = set()
        self.declared = set()       # (namespace, name)
        self.macros = set()
        self.directives = set()
        self.includes = []
        self.tokens = set()


def declared_name(head):
    """The name a namespace-scope declaration or definition (its text up to
    `;`, `{` or `=`) declares, or None."""
    head = re.sub(r"\[\[[^\]]*\]\]", " ", head)
    head = re.sub(r"^\s*template\s*<", "<", head)
    if head.startswith("<"):
        depth = 0
        for k, ch in enumerate(head):
            if ch == "<":
                depth += 1
            elif ch == ">":
                depth -= 1
                if depth == 0:
                    head = head[k + 1:]
                    break
    head = head.strip()
    if not head or head.startswith(("static_assert", "friend", "return")):
        return None
    m = re.match(r"(?:typedef\s+.*\b(\w+)\s*$)", head, re.S)
    if m:
        return m.group(1)
    m = re.match(r"using\s+(\w+)\s*=", head)
    if m:
        return m.group(1)
    m = re.match(r"using\s+(?:typename\s+)?[\w:]*::(\w+)\s*$", head)
    if m:
        return m.group(1)
    m = re.match(r"(?:(?:static|inline|constexpr|const)\s+)*(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+"
                 r"(?:alignas\([^)]*\)\s*)?(\w+)", head)
    if m and "(" not in head.split(m.group(1))[0]:
        return m.group(1)
    if "operator" in head:
        return None
    # A function: the name before the first parenthesis outside angle brackets.
    depth = 0
    for k, ch in enumerate(head):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth = max(0, depth - 1)
        elif ch == "(" and depth == 0:
            m = re.search(r"(\w+)\s*$", head[:k])
            # Not a macro's use (Q_DECLARE_METATYPE, BENCHMARK, TEST_F).
            if m and m.group(1) not in KEYWORDS and not re.match(r"Q_|[A-Z][A-Z0-9_]{2,}$", m.group(1)):
                return m.group(1)
            return None
    # A variable: the last name.
    m = re.search(r"(\w+)\s*(?:\[[^\]]*\]\s*)*$", head)
    if m and m.group(1) not in KEYWORDS and not m.group(1)[0].isdigit():
        return m.group(1)
    return None


def split_declarators(text):
    """A declaration split at its commas between declarators (none inside
    parentheses, angle or square brackets); a function's declaration, a
    using or a template is one part."""
    t = text.strip()
    if t.startswith(("using", "template", "typedef", "friend")):
        return [text]
    parts, depth, start = [], 0, 0
    for k, ch in enumerate(text):
        if ch in "(<[":
            depth += 1
        elif ch in ")>]":
            depth = max(0, depth - 1)
        elif ch == "," and depth == 0:
            parts.append(text[start:k])
            start = k + 1
    parts.append(text[start:])
    if "(" in parts[0].split("=")[0]:
        return [text]
    return parts


def scan(path, text=None):
    if text is None:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    names = Names()
    lines = strip(text)
    code = []
    for line in lines:
        s = line.strip()
        if s.startswith("#"):
            m = re.match(r"#\s*define\s+(\w+)", s)
            if m:
                names.macros.add(m.group(1))
            m = re.match(r"#\s*undef\s+(\w+)", s)
            if m:
                names.macros.discard(m.group(1))
            m = re.match(r'#\s*include\s*"([^"]+)"', line.strip().replace('""', '"'))
            code.append("")
            continue
        code.append(line)
    for m in re.finditer(r'#\s*include\s*"([^"]+)"', text):
        names.includes.append(m.group(1))
    body = "\n".join(code)
    names.tokens = set(re.findall(r"\b[A-Za-z_]\w*\b", body))
    # Scopes: ("ns", name), ("anon", None), ("class", name), ("other", None).
    stack = []
    head = []
    paren = 0

    def at_namespace_scope():
        return all(kind in ("ns", "anon") for kind, _ in stack)

    def record(text_, static):
        if not at_namespace_scope():
            return
        t = text_.strip()
        m = re.match(r"using\s+namespace\s+([\w:]+)\s*$", t)
        if m:
            if m.group(1) not in HARMLESS_DIRECTIVES:
                names.directives.add(m.group(1))
            return
        if re.match(r"(?:extern\s+\"\"|namespace\b)", t):
            return
        name = declared_name(t)
        if not name:
            return
        # A using-declaration names what a header declares: the same entity
        # in every file that has it (two that differ do not compile).
        if re.match(r"using\s+(?:typename\s+)?[\w:]*::\w+\s*$", t):
            return
        ns = "::".join(n for kind, n in stack if kind == "ns")
        names.declared.add((ns, name))
        anon = any(kind == "anon" for kind, _ in stack)
        if name in OVERLOAD_SETS:
            return
        if anon or re.match(r"(?:(?:inline|constexpr|const)\s+)*static\b", t) or static:
            names.local.add(name)

    i = 0
    n = len(body)
    while i < n:
        c = body[i]
        if c == "(":
            paren += 1
        elif c == ")":
            paren -= 1
        if paren > 0 or c in "()":
            head.append(c)
            i += 1
            continue
        if c == "{":
            t = "".join(head).strip()
            head = []
            if not at_namespace_scope():
                stack.append(("other", None))
            else:
                m = re.match(r"(?:inline\s+)?namespace\s*([\w:]*)\s*$", t)
                if m:
                    if m.group(1):
                        stack.append(("ns", m.group(1)))
                    else:
                        stack.append(("anon", None))
                elif re.match(r'extern\s+""\s*$', t):
                    stack.append(("ns", "\0extern"))
                else:
                    eq = t.split("=")[0] if "=" in t and "operator" not in t else t
                    record(eq, False)
                    is_type = re.match(r"(?:template\s*<.*>\s*)?(?:class|struct|union|enum)\b", t, re.S) and "(" not in t
                    stack.append(("class" if is_type else "other", None))
        elif c == "}":
            if stack:
                stack.pop()
            head = []
        elif c == ";":
            t = "".join(head)
            head = []
            if at_namespace_scope():
                parts = split_declarators(t)
                record(parts[0].split("=")[0] if "=" in parts[0] and "operator" not in t and
                       not t.strip().startswith("using") else parts[0], False)
                # The further declarators of `int a = 1, b = 2;`, with the
                # first one's type.
                for part in parts[1:]:
                    m = re.match(r"\s*[*&\s]*(\w+)", part)
                    if m:
                        record(parts[0].split("=")[0] + " , " + m.group(1), False)
        else:
            head.append(c)
        i += 1
    return names


def resolve_include(name, including, roots):
    for base in [os.path.dirname(including)] + roots:
        p = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(p):
            return p
    return None


class Project:
    def __init__(self, root):
        self.root = root
        self.roots = [os.path.join(root, "src"), os.path.join(root, "tests"), os.path.join(root, "bench")]
        self.cache = {}
        self.closure_cache = {}

    def names(self, path):
        if path not in self.cache:
            self.cache[path] = scan(path)
        return self.cache[path]

    def headers(self, path):
        """The headers of ours that a file includes, directly or not."""
        if path in self.closure_cache:
            return self.closure_cache[path]
        self.closure_cache[path] = set()
        result = set()
        for inc in self.names(path).includes:
            p = resolve_include(inc, path, self.roots)
            if p and p.startswith(self.root + os.sep) and p not in result:
                result.add(p)
                result |= self.headers(p)
        self.closure_cache[path] = result
        return result


def check_unit(project, files, rel):
    """The clashes within one unit (a list of .cpp paths), as lines of text."""
    clashes = []
    names = {f: project.names(f) for f in files}
    headers = {f: project.headers(f) for f in files}
    for a in files:
        na = names[a]
        for b in files:
            if a == b:
                continue
            nb = names[b]
            if a < b:
                for name in sorted(na.local & nb.local):
                    clashes.append(f"{rel(a)} and {rel(b)}: both declare the file-local name {name}")
            # Also when the file includes the header itself: its own name
            # hides the header's there by intent, but in the files after it
            # too.
            for h in sorted(headers[b] - {a}):
                for name in sorted(na.local & {nm for _, nm in project.names(h).declared}):
                    clashes.append(f"{rel(a)}: its file-local name {name} is declared in {rel(h)}, "
                                   f"which {rel(b)} includes")
            for directive in sorted(nb.directives):
                last = directive.split("::")[-1]
                for h in sorted(headers[b] | {b}):
                    for ns, nm in project.names(h).declared:
                        if ns.split("::")[-1] == last and nm in na.local:
                            clashes.append(f"{rel(a)}: its file-local name {nm} is in namespace {directive}, "
                                           f"which {rel(b)} opens with using namespace")
            for macro in sorted(na.macros & nb.tokens):
                clashes.append(f"{rel(a)}: its macro {macro} is left defined and {rel(b)} uses the name")
    return sorted(set(clashes))


def make_groups(project, files, batch):
    """The files (.cpp paths, in the target's order) in units of at most
    batch files without a clash: a list of lists."""
    # What check_unit compares, gathered once a file: its file-local names,
    # the names its headers declare, the names its using-directives bring
    # in, its macros left defined and the names it uses.
    seen = {}
    for f in files:
        names = project.names(f)
        headers = project.headers(f)
        declared = set()
        for h in headers:
            declared |= {nm for _, nm in project.names(h).declared}
        opened = set()
        lasts = {d.split("::")[-1] for d in names.directives}
        for h in headers | {f}:
            opened |= {nm for ns, nm in project.names(h).declared if ns.split("::")[-1] in lasts}
        seen[f] = (names.local, declared, opened, names.macros, names.tokens)

    def clash(a, b):
        la, da, oa, ma, ta = seen[a]
        lb, db, ob, mb, tb = seen[b]
        return bool(la & lb or la & db or lb & da or la & ob or lb & oa or ma & tb or mb & ta)

    groups = []
    for f in files:
        for g in groups:
            if len(g) < batch and not any(clash(other, f) for other in g):
                g.append(f)
                break
        else:
            groups.append([f])
    return groups


def write_groups(batch, listing, output):
    import json
    with open(listing, encoding="utf-8") as f:
        text = f.read()
    # The units are made again only when the listing, the batch or a file
    # read to make them (this script among them) changed since the last time.
    inputs = output + ".inputs"

    def mtime(path):
        try:
            return os.stat(path).st_mtime_ns
        except OSError:
            return None
    try:
        with open(inputs, encoding="utf-8") as f:
            last = json.load(f)
        if (os.path.isfile(output) and last["listing"] == text and last["batch"] == batch and
                all(mtime(p) == t for p, t in last["files"].items())):
            return 0
    except (OSError, ValueError, KeyError):
        pass
    project = Project(ROOT)
    targets = {}
    for line in text.splitlines():
        if line:
            target, path = line.split("\t", 1)
            targets.setdefault(target, []).append(os.path.normpath(path))
    lines = ["# Made by scripts/check-unity-names.py --groups: each file's unit."]
    for target, files in targets.items():
        for number, group in enumerate(make_groups(project, files, batch)):
            for path in group:
                lines.append(f'set_property(SOURCE "{path}" TARGET_DIRECTORY {target} '
                             f'PROPERTY UNITY_GROUP {number})')
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    read = set(project.cache) | {os.path.abspath(__file__)}
    with open(inputs, "w", encoding="utf-8") as f:
        json.dump({"listing": text, "batch": batch, "files": {p: mtime(p) for p in sorted(read)}}, f)
    return 0


def units(build):
    """Every unit the build compiles (compile_commands.json: a unit left
    from an earlier configuration is not one): (unity file, [its .cpp
    files])."""
    import json
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    result = []
    for unity in sorted({c["file"] for c in commands if re.search(r"/Unity/unity_\d+_cxx\.cxx$", c["file"])}):
        with open(unity, encoding="utf-8") as f:
            files = re.findall(r'#include\s+"([^"]+)"', f.read())
        result.append((unity, [os.path.normpath(p) for p in files]))
    return result


def written_project(folder, files):
    """The files {name: text} written into `folder`, as a project of their own."""
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    project = Project(folder)
    project.roots = [folder]
    return project


def self_test():
    import tempfile
    cases = [
        # (name, {file: text}, expected substrings of the clashes; empty: none)
        ("anonymous names apart", {
            "a.cpp": "namespace {\nint Helper(int x) { return x; }\n}\n",
            "b.cpp": "namespace {\nint Other(int x) { return x; }\n}\n"}, []),
        ("the same anonymous function", {
            "a.cpp": "namespace t {\nnamespace {\nint Helper(int x) { return x; }\n}\n}\n",
            "b.cpp": "namespace {\nQString Helper(const QString& x) { return x; }\n}\n"},
         ["both declare the file-local name Helper"]),
        ("the same constant, one static", {
            "a.cpp": "static constexpr int kJyo = 3;\nint f() { return kJyo; }\n",
            "b.cpp": "namespace x { namespace {\nconstexpr std::array<int, 2> kJyo{1, 2};\n} }\n"},
         ["both declare the file-local name kJyo"]),
        ("a fixture's constant hidden", {
            "fix.h": "#pragma once\nnamespace fix {\ninline constexpr int kJyo = 4;\nvoid Make(int jyo);\n}\n",
            "a.cpp": "namespace {\nconstexpr int kJyo = 3;\n}\n",
            "b.cpp": "#include \"fix.h\"\nvoid g() { fix::Make(fix::kJyo); }\n"},
         ["a.cpp: its file-local name kJyo is declared in fix.h, which b.cpp includes"]),
        ("a fixture's constant hidden from the files after", {
            "fix.h": "#pragma once\nnamespace fix {\ninline constexpr int kJyo = 4;\n}\n",
            "a.cpp": "#include \"fix.h\"\nnamespace fix {\nnamespace {\nconstexpr int kJyo = 2;\n}\n}\n",
            "b.cpp": "#include \"fix.h\"\nnamespace fix {\nnamespace {\nint Jyo() { return kJyo; }\n}\n}\n"},
         ["a.cpp: its file-local name kJyo is declared in fix.h, which b.cpp includes"]),
        ("the header included by both", {
            "fix.h": "#pragma once\nnamespace fix {\ninline constexpr int kJyo = 4;\n}\n",
            "a.cpp": "#include \"fix.h\"\nnamespace {\nconstexpr int kOther = 3;\n}\n",
            "b.cpp": "#include \"fix.h\"\n"}, []),
        ("class members and locals are not file-local", {
            "a.cpp": "namespace {\nclass A {\n int Run() { int kJyo = 1; return kJyo; }\n};\n}\n",
            "b.cpp": "namespace {\nstruct B { void Run(); int kJyo; };\n}\n"},
         ["both declare the file-local name A"][:0]),
        ("a using-directive", {
            "ns.h": "#pragma once\nnamespace shapes {\nint Area(int s);\n}\n",
            "a.cpp": "#include \"ns.h\"\nusing namespace shapes;\n",
            "b.cpp": "namespace {\nint Area(int s) { return s * s; }\n}\n"},
         ["b.cpp: its file-local name Area is declared in ns.h, which a.cpp includes",
          "b.cpp: its file-local name Area is in namespace shapes, which a.cpp opens"]),
        ("a macro left defined", {
            "a.cpp": "#define FIELD(x) x\nint f() { return FIELD(1); }\n",
            "b.cpp": "int g(int FIELD) { return FIELD; }\n"},
         ["a.cpp: its macro FIELD is left defined and b.cpp uses the name"]),
        ("a macro undefined at the end", {
            "a.cpp": "#define FIELD(x) x\nint f() { return FIELD(1); }\n#undef FIELD\n",
            "b.cpp": "int g(int FIELD) { return FIELD; }\n"}, []),
        ("names in comments and strings", {
            "a.cpp": "namespace {\n// int Helper();\nconst char* s = \"namespace { int Helper(); }\";\n}\n",
            "b.cpp": "namespace {\nint Helper() { return 1; }\n}\n"}, []),
        ("a one-letter function", {
            "a.cpp": "namespace c {\nnamespace {\nsize_t U(int i) { return i; }\n}\n}\n",
            "b.cpp": "namespace c {\nnamespace {\nsize_t U(int i) { return i; }\n}\n}\n"},
         ["both declare the file-local name U"]),
        ("several constants in one declaration", {
            "a.cpp": "namespace p {\nnamespace {\nconstexpr int kS1 = 11, kF = 13, kL1 = 15;\n}\n}\n",
            "b.cpp": "namespace p {\nnamespace {\nconstexpr int kF = 13, kK0 = 16;\nstd::map<int, int> g_map, g_other;\n}\n}\n"},
         ["both declare the file-local name kF"]),
        ("a static function and a type", {
            "a.cpp": "static QString Label(int x) { return {}; }\n",
            "b.cpp": "namespace {\nstruct Label { int x; };\n}\n"},
         ["both declare the file-local name Label"]),
        ("a template and an alias", {
            "a.cpp": "namespace {\ntemplate <typename T>\nT Twice(T x) { return x + x; }\nusing Row = int;\n}\n",
            "b.cpp": "namespace {\nusing Twice = double;\nstruct Row;\n}\n"},
         ["both declare the file-local name Row", "both declare the file-local name Twice"]),
    ]
    failures = 0
    for title, files, expected in cases:
        with tempfile.TemporaryDirectory() as d:
            project = written_project(d, files)
            cpps = sorted(os.path.join(d, f) for f in files if f.endswith(".cpp"))
            got = check_unit(project, cpps, lambda p: os.path.relpath(p, d))
            ok = len(got) == len(expected) and all(any(e in g for g in got) for e in expected)
            if not ok:
                failures += 1
                print(f"FAIL {title}: expected {expected}, got {got}")
    # The units made for a target: a file goes to the first unit it shares
    # no name with, and a full unit takes no more.
    group_cases = [
        # (batch, expected units by file name)
        (8, [["a.cpp", "c.cpp", "d.cpp"], ["b.cpp"]]),
        (2, [["a.cpp", "c.cpp"], ["b.cpp", "d.cpp"]]),
        (1, [["a.cpp"], ["b.cpp"], ["c.cpp"], ["d.cpp"]]),
    ]
    files = {
        "a.cpp": "namespace {\nint Helper(int x) { return x; }\n}\n",
        "b.cpp": "namespace {\nQString Helper(const QString& x) { return x; }\n}\n",
        "c.cpp": "namespace {\nint Other(int x) { return x; }\n}\n",
        "d.cpp": "static int Helper2() { return 2; }\n",
    }
    for batch, expected in group_cases:
        with tempfile.TemporaryDirectory() as d:
            project = written_project(d, files)
            got = make_groups(project, [os.path.join(d, f) for f in sorted(files)], batch)
            got = [[os.path.relpath(p, d) for p in g] for g in got]
            if got != expected:
                failures += 1
                print(f"FAIL units of {batch}: expected {expected}, got {got}")
    total = len(cases) + len(group_cases)
    print(f"{total - failures} of {total} cases pass")
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) == 5 and argv[1] == "--groups":
        return write_groups(int(argv[2]), argv[3], argv[4])
    if len(argv) != 2:
        print(__doc__)
        return 2
    build = argv[1]
    project = Project(ROOT)
    rel = lambda p: os.path.relpath(p, ROOT)
    all_units = units(build)
    if not all_units:
        print(f"{build}: no unity build here (VANTOREL_UNITY off?)")
        return 1
    clashes = []
    # Each file compiled alone is still a file of ours, with its reason.
    with open(os.path.join(ROOT, "cmake", "unity-alone.txt"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split(None, 1)
            if not os.path.isfile(os.path.join(ROOT, parts[0])):
                clashes.append(f"cmake/unity-alone.txt:{number}: {parts[0]} is no file of the project")
            if len(parts) < 2 or not parts[1].strip():
                clashes.append(f"cmake/unity-alone.txt:{number}: {parts[0]} without a reason")
    for unity, files in all_units:
        for line in check_unit(project, files, rel):
            clashes.append(f"{os.path.relpath(unity, build)}: {line}")
    for line in clashes:
        print(line)
    print(f"{len(all_units)} units, {sum(len(f) for _, f in all_units)} files, {len(clashes)} clashes")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
