#!/usr/bin/env python3
"""Fails when a string expression built with `+` or `%` is kept in a type
that the compiler deduces. With QT_USE_QSTRINGBUILDER on, such an
expression is a QStringBuilder that refers to its operands; kept in an
`auto` variable, or returned from a lambda without `-> QString` or from an
`auto f()`, it outlives the temporaries it refers to and later reads freed
memory. Run by the tests (ctest test "StringBuilders").

Looked at, in the C++ files under src/, tests/ and bench/:
  - `auto x = e;` (also `const auto`, `auto&`, `auto&&`, `auto*`),
  - `return e;` whose nearest enclosing body is a lambda without a trailing
    return type or a function declared `auto f(...)` / `decltype(auto) f(...)`
    without one,
where `e` has a `+` or `%` outside every bracket pair together with a sign of
a text outside every bracket pair: a string or character literal, `_s`,
`QStringLiteral`, `QLatin1String`, `QString`, `QChar`, `.toString()`,
`.arg()`, `.mid()`, `.left()`, `.right()`, `.trimmed()`, `.join()`.

A std::string sum (one naming `std::` outside the brackets) is left alone:
it is a std::string, which holds its own text.

Limits: types are not known. A sum of plain QString variables
(`auto s = a + b;`) carries no sign of a text and is not found; a `+` hidden
in a macro or inside brackets (`auto s = f(a + b)`, which is fine anyway) is
not looked at; a numeric sum next to a character literal (`auto c = 'a' + n`)
is reported and should be written with its type.
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
FOLDERS = ("src", "tests", "bench")
EXTENSIONS = (".cpp", ".h", ".hpp", ".cc")

TEXT_SIGN = re.compile(
    r'"|\'|\b_s\b|\bQStringLiteral\b|\bQLatin1String\b|\bQLatin1StringView\b|\bQString\b|\bQChar\b|'
    r'\.(?:toString|arg|mid|left|right|trimmed|join|sliced|first|last)\(\)')
# A `+` or `%` that is an operator of its own (not ++, +=, %=).
OPERATOR = re.compile(r'(?<![+])\+(?![+=])|%(?!=)')
AUTO_DECL = re.compile(
    r'(?:^|[;{}(,]|\bconst\b)\s*(?:const\s+)?auto\s*(?:&&|&|\*)?\s*[A-Za-z_]\w*\s*=(?!=)')
FUNCTION_AUTO = re.compile(r'(?:^|[;{}\s])(?:decltype\s*\(\s*auto\s*\)|auto)\s+[A-Za-z_][\w:]*\s*\($')


def blank_literals(text):
    """Comments become spaces, the inside of string and character literals
    becomes `x`, so that brackets and operators inside them are not read;
    offsets and line breaks stay where they are."""
    out = list(text)
    i, n = 0, len(text)

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_") or text[i - 1] in "uUL8"):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i + m.end())
            end = n if end < 0 else end
            for k in range(i + m.end(), end):
                if out[k] != "\n":
                    out[k] = "x"
            i = end + len(m.group(1)) + 2
        elif c in "\"'":
            if c == "'" and i > 0 and (text[i - 1].isdigit()) and i + 1 < n and text[i + 1].isdigit():
                i += 1  # a digit separator
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            for k in range(i + 1, min(j, n)):
                out[k] = "x"
            i = j + 1
        else:
            i += 1
    return "".join(out)


def matching(text, i, open_c, close_c):
    depth = 0
    for j in range(i, len(text)):
        if text[j] == open_c:
            depth += 1
        elif text[j] == close_c:
            depth -= 1
            if depth == 0:
                return j
    return -1


def top_level(expr):
    """The expression with the inside of every bracket pair removed."""
    out, depth = [], 0
    for c in expr:
        if c in "([{":
            if depth == 0:
                out.append(c)
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                out.append(c)
        elif depth == 0:
            out.append(c)
    return "".join(out)


def statement_end(text, i):
    """The `;` that ends the statement starting at i (brackets skipped)."""
    depth = 0
    for j in range(i, len(text)):
        c = text[j]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return j
            depth -= 1
        elif c == ";" and depth == 0:
            return j
    return len(text)


def is_string_sum(expr):
    top = top_level(expr)
    if "std::" in top:
        return False  # a std::string sum (std::to_string, std::string) holds its text
    # The literals' insides were blanked to x; their quotes stay as signs.
    return bool(OPERATOR.search(top)) and bool(TEXT_SIGN.search(top))


def deduced_bodies(code):
    """(start, end, deduced) of every lambda and function body: `deduced`
    when its return type is left to the compiler."""
    bodies = []
    for m in re.finditer(r"\[", code):
        i = m.start()
        if code.startswith("[[", i) or (i > 0 and code[i - 1] == "["):
            continue  # an attribute
        k = i - 1
        while k >= 0 and code[k] in " \t\n":
            k -= 1
        if k >= 0 and (code[k].isalnum() or code[k] in "_)]"):
            continue  # a subscript
        close = matching(code, i, "[", "]")
        if close < 0:
            continue
        j = close + 1
        while j < len(code) and code[j] in " \t\n":
            j += 1
        if j < len(code) and code[j] == "(":
            pclose = matching(code, j, "(", ")")
            if pclose < 0:
                continue
            j = pclose + 1
        head_end = code.find("{", j)
        if head_end < 0:
            continue
        head = code[j:head_end]
        if not re.fullmatch(r"(?:\s|\bmutable\b|\bconstexpr\b|\bnoexcept\b|\bstatic\b)*(->[^;{}]*)?", head):
            continue
        bend = matching(code, head_end, "{", "}")
        if bend < 0:
            continue
        bodies.append((head_end, bend, "->" not in head))
    for m in re.finditer(r"\(", code):
        if not FUNCTION_AUTO.search(code[max(0, m.start() - 200):m.start() + 1]):
            continue
        pclose = matching(code, m.start(), "(", ")")
        if pclose < 0:
            continue
        head_end = pclose + 1
        while head_end < len(code) and code[head_end] not in "{;":
            head_end += 1
        if head_end >= len(code) or code[head_end] != "{":
            continue
        head = code[pclose + 1:head_end]
        bend = matching(code, head_end, "{", "}")
        if bend < 0:
            continue
        bodies.append((head_end, bend, "->" not in head))
    return bodies


def check_file(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        code = blank_literals(f.read())
    hits = []

    def line_of(pos):
        return code.count("\n", 0, pos) + 1

    for m in AUTO_DECL.finditer(code):
        start = m.end()
        end = statement_end(code, start)
        if is_string_sum(code[start:end]):
            hits.append((line_of(m.end()), "an auto variable holds a string built with + or %"))

    bodies = deduced_bodies(code)
    for m in re.finditer(r"\breturn\b", code):
        pos = m.start()
        inner = None
        for b in bodies:
            if b[0] < pos < b[1] and (inner is None or b[0] > inner[0]):
                inner = b
        if inner is None or not inner[2]:
            continue
        end = statement_end(code, m.end())
        if is_string_sum(code[m.end():end]):
            hits.append((line_of(pos), "a deduced return type holds a string built with + or %"))
    return hits


def main(argv):
    files = argv[1:]
    if not files:
        for folder in FOLDERS:
            for base, _, names in os.walk(os.path.join(ROOT, folder)):
                files += [os.path.join(base, n) for n in sorted(names) if n.endswith(EXTENSIONS)]
    status = 0
    for path in sorted(files):
        for line, what in check_file(path):
            print(f"{os.path.relpath(path, ROOT)}:{line}: {what}; give it its type (QString)")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
