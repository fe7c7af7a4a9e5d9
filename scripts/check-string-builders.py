#!/usr/bin/env python3
"""Fails when a string expression built with `+` or `%` is kept in a type
that the compiler deduces. With QT_USE_QSTRINGBUILDER on, such an
expression is a QStringBuilder that refers to its operands; kept in an
`auto` variable, or returned from a lambda or function whose return type is
deduced, it outlives the temporaries it refers to and later reads freed
memory. Run by the tests (ctest test "StringBuilders"; its own cases are the
ctest test "StringBuildersCases", scripts/check-string-builders-test.py).

The places looked at, in the C++ files under src/, tests/ and bench/
(statements may run over several lines):
  - variables of a deduced type: `auto s = e;`, `auto s{e};`, `auto s(e);`,
    `auto s = {e};`, with `const`, `static`, `&`, `&&`, `*`, `decltype(auto)`,
    structured bindings `auto [x, y] = e;`, and `if (auto s = e; ...)`;
  - class templates whose arguments are deduced: `std::pair p{e, 1};`
    (also std::tuple, std::optional, std::vector, std::array, QPair, QList);
  - lambda captures with an initialiser: `[s = e]`, `[&s = e]`, `[s{e}]`;
  - `return e;` in a lambda without a trailing return type or with
    `-> auto` / `-> decltype(auto)`, and in a function declared `auto f(...)`
    or `decltype(auto) f(...)` (free, member or qualified) without a trailing
    return type, or with `-> auto`.

`e` is taken apart as C++ reads it: the conditional operator, `+`/`-`
terms, `*`/`/`/`%` factors, casts, calls, member calls and brackets. Each
operand is a text (a string or character literal with any prefix or suffix,
QString, QChar, QLatin1Char, QLatin1String(View), QStringView, QByteArray,
QStringLiteral, QDir::separator(), QString::number(), tr(), a known text
method such as `.arg()` or `.mid()`, or a name declared with one of those
types), a number (a numeric literal, a cast to or a name declared with a
number type, `.size()` and the like), another kind of value (std::string,
a list), or unknown. A QStringBuilder can only be made of texts, so:
  - a `+` sum is a builder when one operand is a text and none is a number
    or another kind of value (then it is arithmetic, or not a Qt string);
  - a `%` product is a builder unless one operand is a number or another kind
    of value: `%` of two unknown names is reported, because it is the
    builder's own operator; integer modulo shows itself by a numeric literal
    (`n % 7`) or by names declared with a number type in the file.
  - a builder inside brackets stays one: `(a + b)`, `cond ? a + b : c`,
    `std::make_pair(a + b, 1)`; a member call or a cast turns it into
    something else: `(a + b).toUpper()`, `QString(a + b)`.

Names are looked up as declared in the same file, nearest before the use
(so a local `int n` or a parameter `const QString& s` is known), then in the
header of the same name, then across the tree when every declaration of the
name has the same kind. Anything else is unknown: a `+` of unknown operands
(`auto k = p + q;`) is not reported.

Usage: check-string-builders.py [FILE...]  (no files: the whole tree)
"""

import bisect
import functools
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
FOLDERS = ("src", "tests", "bench")
EXTENSIONS = (".cpp", ".h", ".hpp", ".cc")

# The kinds of value an operand may be.
BUILDER, TEXT, NUMBER, OTHER, UNKNOWN, TEXTS = "builder", "text", "number", "other", "unknown", "texts"

# ---------------------------------------------------------------------------
# Reading the source

# Comments, preprocessor lines, raw strings, strings, character literals and
# numbers with digit separators, in the order C++ reads them (outside these,
# `#` only starts a preprocessor line).
LEXEMES = re.compile(
    r"""(?=[/#"'RuUL\d])(?:
        (?P<line>//[^\n]*)
      | (?P<block>/\*.*?(?:\*/|\Z))
      | (?P<pp>\#(?:[^\n\\]|\\.)*)
      | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s"]{0,16})\((?:.*?)\)(?P=delim)")
      | (?P<str>"(?:\\.|[^"\\\n])*")
      | (?P<chr>'(?:\\.|[^'\\\n])*')
      | (?P<num>(?<![\w.])\d[\w.]*(?:'\w[\w.]*)+))
    """, re.X | re.S)


def blank(s):
    return " " * len(s) if "\n" not in s else "\n".join(" " * len(part) for part in s.split("\n"))


def blank_text(text):
    """Comments and preprocessor lines become spaces, the inside of string
    and character literals spaces between their quotes, so that nothing in
    them is read as code; offsets and line breaks stay where they are."""

    def repl(m):
        kind = m.lastgroup
        s = m.group(0)
        if kind in ("line", "block", "pp"):
            return blank(s)
        if kind == "num":
            return s
        if kind in ("raw", "delim"):
            return '"' + blank(s[1:-1]) + '"'
        return s[0] + blank(s[1:-1]) + s[-1]

    return LEXEMES.sub(repl, text)


TOKEN = re.compile(
    r"""(?P<str>(?:u8|[uUL])?"[^"]*"(?:[^\W\d]\w*)?)
      | (?P<chr>(?:u8|[uUL])?'[^'\n]*'(?:[^\W\d]\w*)?)
      | (?P<num>\.?\d(?:[eEpP][+-]|'(?=\w)|[\w.])*)
      | (?P<id>[^\W\d]\w*)
      | (?P<op>::|->|\.\.\.|<<=|<=>|\+\+|--|&&|\|\||<<|[-+*/%&|^!=<]=|[-+*/%&|^!~=<>?:.,;()\[\]{}])
    """, re.X)

OPEN = {"(": ")", "[": "]", "{": "}"}


class Tok:
    __slots__ = ("kind", "text")

    def __init__(self, kind, text):
        self.kind, self.text = kind, text

    def __repr__(self):
        return self.text


class Group:
    """A bracket pair and what it holds: `(`, `[`, `{` or `<` (template
    arguments)."""
    __slots__ = ("kind", "items")

    def __init__(self, kind, items):
        self.kind, self.items = kind, items

    def __repr__(self):
        return self.kind + " ".join(map(repr, self.items)) + " " + ({"<": ">"}.get(self.kind) or OPEN[self.kind])


def tokens(code):
    return [Tok(m.lastgroup, m.group(0)) for m in TOKEN.finditer(code)]


TEMPLATE_ARG = {"::", ",", "*", "&", "&&", "const", "<", ">", "(", ")", "...", "unsigned", "long"}


def angle_end(toks, i):
    """The index of the `>` closing a template argument list opened by the
    `<` at i, or -1 when `<` is an operator there."""
    depth = 0
    for j in range(i, len(toks)):
        t = toks[j]
        if t.text == "<":
            depth += 1
        elif t.text == ">":
            depth -= 1
            if depth == 0:
                return j
        elif not (t.kind in ("id", "num") or t.text in TEMPLATE_ARG):
            return -1
    return -1


def nest(toks):
    """The tokens as a tree of bracket groups; `<...>` after a name is a
    group when it can only be template arguments."""
    out, stack, i = [], [], 0
    while i < len(toks):
        t = toks[i]
        if t.text in OPEN:
            stack.append((t.text, out))
            out = []
        elif t.text in (")", "]", "}"):
            if stack and OPEN[stack[-1][0]] == t.text:
                kind, parent = stack.pop()
                parent.append(Group(kind, out))
                out = parent
            else:
                out.append(t)  # unbalanced: leave it as it stands
        elif t.text == "<" and out and isinstance(out[-1], Tok) and out[-1].kind == "id":
            j = angle_end(toks, i)
            if j > 0:
                out.append(Group("<", nest(toks[i + 1:j])))
                i = j
            else:
                out.append(t)
        else:
            out.append(t)
        i += 1
    while stack:  # unbalanced: close what is open
        kind, parent = stack.pop()
        parent.append(Group(kind, out))
        out = parent
    return out


def split(items, sep):
    parts, cur = [], []
    for x in items:
        if isinstance(x, Tok) and x.text == sep:
            parts.append(cur)
            cur = []
        else:
            cur.append(x)
    parts.append(cur)
    return parts


def is_op(x, *texts):
    return isinstance(x, Tok) and x.kind == "op" and x.text in texts


def is_group(x, kind):
    return isinstance(x, Group) and x.kind == kind


# ---------------------------------------------------------------------------
# What a name is

TEXT_TYPES = {"QString", "QStringView", "QLatin1String", "QLatin1StringView", "QChar", "QLatin1Char",
              "QByteArray", "QByteArrayView", "QUtf8StringView", "QAnyStringView", "char", "char16_t",
              "QStringLiteral", "QByteArrayLiteral", "QStringBuilder"}
NUMBER_TYPES = {"int", "long", "short", "unsigned", "signed", "double", "float", "bool", "qint8", "qint16",
                "qint32", "qint64", "quint8", "quint16", "quint32", "quint64", "qsizetype", "qreal",
                "qlonglong", "qulonglong", "uint", "ulong", "ushort", "uchar", "size_t", "ptrdiff_t",
                "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t",
                "intptr_t", "uintptr_t", "wchar_t"}
OTHER_TYPES = {"string", "wstring", "u16string", "string_view", "QPoint", "QPointF",
               "QSize", "QSizeF", "QRect", "QRectF", "QDate", "QDateTime", "QTime"}
LIST_TYPES = {"QList", "QVector", "vector", "array", "deque", "list"}
# Class templates whose arguments a declaration or a call may deduce.
DEDUCING = {"pair", "tuple", "optional", "make_pair", "make_tuple", "make_optional", "forward_as_tuple",
            "vector", "array", "QPair", "qMakePair", "QList", "QVector"}
CASTS = {"static_cast", "const_cast", "reinterpret_cast", "dynamic_cast", "bit_cast"}
NUMBER_CALLS = {"sizeof", "alignof", "qMin", "qMax", "qAbs", "qRound", "qRound64", "qFloor", "qCeil",
                "qBound", "qFuzzyCompare"}
TEXT_CALLS = {"tr", "trUtf8", "qtTrId", "translate"}
QDIR_TEXT = {"separator", "toNativeSeparators", "fromNativeSeparators", "cleanPath", "homePath", "tempPath",
             "rootPath", "currentPath"}
TEXT_METHODS = {"arg", "mid", "left", "right", "trimmed", "simplified", "toUpper", "toLower", "toCaseFolded",
                "sliced", "chopped", "repeated", "leftJustified", "rightJustified", "section", "toHtmlEscaped",
                "toString", "join", "fileName", "filePath", "absoluteFilePath", "absolutePath",
                "canonicalFilePath", "canonicalPath", "baseName", "completeBaseName", "suffix",
                "completeSuffix", "dirName", "toPlainText", "toHtml", "objectName", "toLocalFile",
                "errorString", "windowTitle", "currentText", "placeholderText", "toUtf8", "toLatin1",
                "toLocal8Bit", "toNativeSeparators"}
NUMBER_METHODS = {"size", "count", "length", "indexOf", "lastIndexOf", "toInt", "toUInt", "toLong", "toULong",
                  "toLongLong", "toULongLong", "toShort", "toUShort", "toDouble", "toFloat", "compare",
                  "localeAwareCompare", "isEmpty", "isNull", "contains", "startsWith", "endsWith", "row",
                  "column", "width", "height", "unicode", "digitValue", "year", "month", "day", "toJulianDay",
                  "daysTo", "secsTo", "msecsTo", "elapsed"}

TYPE_NAME = (r"(?:(?:unsigned|signed)(?:\s+(?:long\s+long|long|short|char|int))?(?:\s+int)?"
             r"|long\s+long(?:\s+int)?|long\s+double|long(?:\s+int)?|short(?:\s+int)?"
             r"|(?:std::)?(?:" + "|".join(sorted(LIST_TYPES)) + r")\s*<[^<>;{}()]*(?:<[^<>;{}()]*>[^<>;{}()]*)*>"
             r"|(?:std::)?(?:" + "|".join(sorted(TEXT_TYPES | NUMBER_TYPES | OTHER_TYPES | {"QStringList"})) + r"))")
DECLARATION = re.compile(
    r"\b(?<![:.>])(" + TYPE_NAME + r")\s*(?:\bconst\b\s*)?(?:&&|&|\*+)?\s*(?:\bconst\b\s*)?"
    r"((?:[^\W\d]\w*::)*[^\W\d]\w*)\s*(?=[=;,)({\[:])")
MORE_NAMES = re.compile(r"(?:\s*,\s*[&*]*\s*[^\W\d]\w*)+\s*;")
KEYWORDS = {"const", "operator", "return", "new", "delete", "sizeof", "int", "long", "short", "char", "double",
            "float", "bool", "unsigned", "signed", "auto", "static", "override", "final", "noexcept"}


@functools.lru_cache(maxsize=None)
def type_kind(name):
    """The kind of a value of the type spelled `name` (already stripped)."""
    name = re.sub(r"\bconst\b|[&*\s]", "", name)
    name = re.sub(r"^std::", "", name)
    head = name.split("<", 1)[0]
    if head in LIST_TYPES:
        first = name[len(head):].lstrip("<").split(",", 1)[0].rstrip(">")
        return TEXTS if first in ("QString", "QByteArray") else OTHER
    if head == "QStringList":
        return TEXTS
    if head in TEXT_TYPES:
        return TEXT
    if head in NUMBER_TYPES or re.fullmatch(r"(?:unsigned|signed|long|short)\w*", head):
        return NUMBER
    if head in OTHER_TYPES:
        return OTHER
    return UNKNOWN


def declarations(code):
    """(offset, name, kind) of every variable, parameter, member and function
    declared with a text, number, list or std::string type."""
    out = []
    for m in DECLARATION.finditer(code):
        name = m.group(2).rsplit("::", 1)[-1]
        if name in KEYWORDS:
            continue
        kind = type_kind(m.group(1))
        out.append((m.start(2), name, kind))
        more = MORE_NAMES.match(code, m.end())
        if more:
            for extra in re.finditer(r"[^\W\d]\w*", more.group(0)):
                out.append((m.start(2), extra.group(0), kind))
    return out


class Names:
    """The declared kinds of names: in this file nearest before the use, then
    in the header of the same name, then in the whole tree when the tree
    agrees."""

    def __init__(self, own, header, tree):
        self.own = {}
        for pos, name, kind in own:
            self.own.setdefault(name, []).append((pos, kind))
        self.header = {}
        for _, name, kind in header:
            self.header.setdefault(name, kind)
        self.tree = tree

    def kind(self, name, pos):
        decls = self.own.get(name)
        if decls:
            k = bisect.bisect_left(decls, (pos, "")) - 1
            return decls[k][1] if k >= 0 else decls[0][1]
        if name in self.header:
            return self.header[name]
        return self.tree.get(name, UNKNOWN)


def tree_kinds(all_declarations):
    """The names whose every declaration in the tree has the same kind."""
    seen = {}
    for decls in all_declarations:
        for _, name, kind in decls:
            seen.setdefault(name, set()).add(kind)
    return {name: kinds.pop() for name, kinds in seen.items() if len(kinds) == 1}


# ---------------------------------------------------------------------------
# What an expression is

ASSIGNMENTS_AND_TESTS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", "==", "!=", "<", ">",
                         "<=", ">=", "<=>", "&&", "||", "|", "^", "<<", ","}


class Classifier:
    def __init__(self, names, pos):
        self.names, self.pos = names, pos

    def expression(self, items):
        while len(items) == 1 and is_group(items[0], "("):
            items = items[0].items
        if not items:
            return UNKNOWN
        # The conditional operator: a builder in either branch.
        for i, x in enumerate(items):
            if is_op(x, "?"):
                depth, j = 0, i + 1
                while j < len(items):
                    if is_op(items[j], "?"):
                        depth += 1
                    elif is_op(items[j], ":"):
                        if depth == 0:
                            break
                        depth -= 1
                    j += 1
                branches = (self.expression(items[i + 1:j]), self.expression(items[j + 1:]))
                return BUILDER if BUILDER in branches else UNKNOWN
        if any(is_op(x, *ASSIGNMENTS_AND_TESTS) for x in items):
            return OTHER  # a comparison, a test, a stream or an assignment
        return self.sum(items)

    @staticmethod
    def binary_split(items, ops):
        """The operands of the binary operators `ops` (a unary sign stays with
        its operand) and the operators between them."""
        parts, between, cur = [], [], []
        for x in items:
            if is_op(x, *ops) and cur and not (isinstance(cur[-1], Tok) and cur[-1].kind == "op"
                                               and cur[-1].text not in ("++", "--")):
                parts.append(cur)
                between.append(x.text)
                cur = []
            else:
                cur.append(x)
        parts.append(cur)
        return parts, between

    def sum(self, items):
        terms, ops = self.binary_split(items, ("+", "-"))
        if len(terms) == 1:
            return self.product(items)
        if "-" in ops:
            return NUMBER  # nothing subtracts texts
        kinds = [self.product(t) for t in terms]
        if NUMBER in kinds or OTHER in kinds or TEXTS in kinds:
            return OTHER  # arithmetic, pointer arithmetic or a std::string / list sum
        return BUILDER if TEXT in kinds or BUILDER in kinds else UNKNOWN

    def product(self, items):
        factors, ops = self.binary_split(items, ("*", "/", "%"))
        if len(factors) == 1:
            return self.unary(items)
        if "*" in ops or "/" in ops:
            return NUMBER
        kinds = [self.unary(f) for f in factors]
        if NUMBER in kinds or OTHER in kinds or TEXTS in kinds:
            return NUMBER  # integer modulo
        return BUILDER  # `%` is the builder's own operator unless it is modulo

    def unary(self, items):
        if not items:
            return UNKNOWN
        first = items[0]
        if is_op(first, "!", "~", "-", "+", "++", "--"):
            return NUMBER
        if is_op(first, "*", "&"):
            return UNKNOWN
        if isinstance(first, Tok) and first.text in ("new", "throw", "co_await"):
            return UNKNOWN
        # A C-style cast: `(int)x`.
        if is_group(first, "(") and len(items) > 1 and not (is_op(items[1], ".", "->") or is_group(items[1], "[")):
            kind = type_kind(" ".join(map(repr, first.items)))
            if kind != UNKNOWN:
                return kind
        return self.postfix(items)

    def postfix(self, items):
        first, i = items[0], 1
        if isinstance(first, Tok) and first.kind == "str":
            while i < len(items) and isinstance(items[i], Tok) and items[i].kind == "str":
                i += 1  # adjacent literals are one
            kind = TEXT
        elif isinstance(first, Tok) and first.kind == "chr":
            kind = TEXT
        elif isinstance(first, Tok) and first.kind == "num":
            kind = NUMBER
        elif isinstance(first, Tok) and first.text in ("true", "false", "nullptr"):
            kind = NUMBER
        elif is_group(first, "("):
            kind = self.expression(first.items)
        elif isinstance(first, Group):
            return UNKNOWN  # a braced list or a lambda
        elif isinstance(first, Tok) and first.kind == "id":
            name = [first.text]
            angle = None
            while i < len(items):
                x = items[i]
                if is_group(x, "<"):
                    angle = x
                    i += 1
                elif is_op(x, "::") and i + 1 < len(items) and isinstance(items[i + 1], Tok) \
                        and items[i + 1].kind == "id":
                    name.append(items[i + 1].text)
                    i += 2
                else:
                    break
            if i < len(items) and (is_group(items[i], "(") or is_group(items[i], "{")):
                kind = self.call(name, angle, items[i])
                i += 1
            elif name[0] == "std" or name[0] == "this":
                kind = OTHER if name[0] == "std" else UNKNOWN
            else:
                kind = self.names.kind(name[-1], self.pos)
        else:
            return UNKNOWN
        while i < len(items):
            x = items[i]
            if is_op(x, ".", "->") and i + 1 < len(items) and isinstance(items[i + 1], Tok):
                member = items[i + 1].text
                called = i + 2 < len(items) and is_group(items[i + 2], "(")
                if called:
                    kind = self.method(member)
                    i += 3
                else:
                    kind = self.names.kind(member, self.pos)
                    i += 2
            elif is_group(x, "["):
                kind = TEXT if kind in (TEXT, TEXTS) else UNKNOWN
                i += 1
            elif is_op(x, "++", "--"):
                kind = NUMBER
                i += 1
            else:
                return UNKNOWN  # a call of a result, or an operator not taken apart
        return kind

    def method(self, name):
        if name in TEXT_METHODS:
            return TEXT
        if name in NUMBER_METHODS:
            return NUMBER
        return self.names.kind(name, self.pos)

    def call(self, name, angle, args):
        last, qualifier = name[-1], name[:-1]
        if last in CASTS and angle is not None:
            return type_kind(" ".join(map(repr, angle.items)))
        if last in DEDUCING and angle is None:
            parts = split(args.items, ",")
            return BUILDER if any(self.expression(p) == BUILDER for p in parts) else OTHER
        if name[0] == "std":
            return OTHER
        if last in TEXT_TYPES or last in TEXT_CALLS:
            return TEXT
        if qualifier and qualifier[-1] == "QString":
            return NUMBER if last in ("compare", "localeAwareCompare") else TEXT
        if qualifier and qualifier[-1] == "QDir" and last in QDIR_TEXT:
            return TEXT
        if last in NUMBER_TYPES or last in NUMBER_CALLS:
            return NUMBER
        if last in OTHER_TYPES:
            return OTHER
        return self.names.kind(last, self.pos)


# ---------------------------------------------------------------------------
# The places where the compiler deduces a type

PUNCTUATION = re.compile(r"[;,()\[\]{}]")


class Source:
    def __init__(self, path, code):
        self.path, self.code = path, code
        self.lines = [m.start() for m in re.finditer(r"\n", code)]
        self.pairs = {}
        stack = []
        for m in re.finditer(r"[()\[\]{}]", code):
            c = m.group(0)
            if c in OPEN:
                stack.append((c, m.start()))
            elif stack and OPEN[stack[-1][0]] == c:
                self.pairs[stack.pop()[1]] = m.start()

    def line(self, pos):
        return bisect.bisect_left(self.lines, pos) + 1

    def skip_space(self, i):
        n = len(self.code)
        while i < n and self.code[i] in " \t\r\n":
            i += 1
        return i

    def end_of(self, i, stops=";,"):
        """The end of the expression starting at i: the first `;` or `,` (or
        one of `stops`) outside brackets, or a closing bracket."""
        while True:
            m = PUNCTUATION.search(self.code, i)
            if not m:
                return len(self.code)
            c = m.group(0)
            if c in OPEN:
                close = self.pairs.get(m.start())
                if close is None:
                    return m.start()
                i = close + 1
            elif c in stops or c in ")]}":
                return m.start()
            else:
                i = m.end()


AUTO = re.compile(r"\b(?:decltype\s*\(\s*auto\s*\)|auto)(?![\w])")
AFTER_AUTO = re.compile(r"\s*(?:\bconst\b|\bvolatile\b|&&|&|\*)?\s*(?:\bconst\b)?\s*(?:&&|&|\*)?\s*")
NAME = re.compile(r"(?:[^\W\d]\w*\s*::\s*)*(?:operator\s*(?:\(\s*\)|[^\s(]+)|~?[^\W\d]\w*)")
DEDUCED_TRAILING = re.compile(r"(?:const\s+)?(?:auto|decltype\s*\(\s*auto\s*\))\s*(?:&&|&|\*)?\s*")
LAMBDA_HEAD = re.compile(
    r"(?:\s|\bmutable\b|\bconstexpr\b|\bconsteval\b|\bstatic\b|\bnoexcept\b(?:\s*\([^()]*\))?)*"
    r"(?:->\s*(?P<type>[^;{}]*?))?\s*(?:\brequires\b[^;{}]*?)?\s*(?=\{)")
FUNCTION_HEAD = re.compile(
    r"(?:\s|\bconst\b|\bvolatile\b|\bnoexcept\b(?:\s*\([^()]*\))?|\boverride\b|\bfinal\b|&&|&)*"
    r"(?:->\s*(?P<type>[^;{}=]*?))?\s*(?:\brequires\b[^;{}]*?)?\s*(?=\{)")
CTAD = re.compile(r"\b(?<![:])(?:std::)?(?:pair|tuple|optional|vector|array|QPair|QList|QVector)"
                  r"\s+([^\W\d]\w*)\s*(?=[={(])")
BEFORE_LAMBDA = {"return", "co_return", "co_yield", "throw", "else", "do", "case"}


class Checker:
    def __init__(self, source, names):
        self.src, self.names = source, names
        self.hits = []

    def initialiser(self, start, end, braced=False):
        """A builder in the initialiser code[start:end]; a braced list holds a
        builder when one of its elements is one."""
        items = nest(tokens(self.src.code[start:end]))
        classify = Classifier(self.names, start).expression
        if braced or (len(items) == 1 and is_group(items[0], "{")):
            inner = items if braced else items[0].items
            return any(classify(p) == BUILDER for p in split(inner, ","))
        return classify(items) == BUILDER

    def report(self, pos, what):
        """`what`: what is kept where, and how to mend it."""
        self.hits.append((self.src.line(pos),) + what)

    def run(self):
        bodies = []
        self.deduced_variables(bodies)
        self.lambdas(bodies)
        self.returns(bodies)
        self.ctad()
        return sorted(set(self.hits))

    def deduced_variables(self, bodies):
        code = self.src.code
        for m in AUTO.finditer(code):
            spelled = "decltype(auto)" if m.group(0).startswith("decltype") else "auto"
            i = AFTER_AUTO.match(code, m.end()).end()
            if i < len(code) and code[i] == "[":
                close = self.src.pairs.get(i)
                if close is None:
                    continue
                name, name_pos, j = code[i:close + 1], i, self.src.skip_space(close + 1)
            else:
                n = NAME.match(code, i)
                if not n or n.group(0) in KEYWORDS - {"operator"}:
                    continue
                name, name_pos, j = re.sub(r"\s+", "", n.group(0)), n.start(), self.src.skip_space(n.end())
            if j >= len(code):
                continue
            c = code[j]
            what = (f"'{spelled} {name}' keeps a string built with + or %", "declare it QString")
            if c == "=" and not code.startswith("==", j):
                start = j + 1
                if self.initialiser(start, self.src.end_of(start)):
                    self.report(name_pos, what)
            elif c == "{":
                close = self.src.pairs.get(j)
                if close is not None and self.initialiser(j + 1, close, braced=True):
                    self.report(name_pos, what)
            elif c == "(":
                close = self.src.pairs.get(j)
                if close is None:
                    continue
                after = self.src.skip_space(close + 1)
                if after < len(code) and code[after] in ";,":
                    if self.initialiser(j + 1, close):  # `auto s(e);`
                        self.report(name_pos, what)
                    continue
                # A function: `auto f(...) const -> T {`.
                head = FUNCTION_HEAD.match(code, close + 1)
                k = head.end() if head else -1
                if k in self.src.pairs:
                    trailing = head.group("type")
                    deduced = trailing is None or DEDUCED_TRAILING.fullmatch(trailing)
                    bodies.append((k, self.src.pairs[k], bool(deduced), f"function '{name}'",
                                   "declare it to return QString"))

    def lambdas(self, bodies):
        code = self.src.code
        for m in re.finditer(r"\[", code):
            i = m.start()
            if code.startswith("[[", i) or (i > 0 and code[i - 1] == "["):
                continue  # an attribute
            k = i - 1
            while k >= 0 and code[k] in " \t\r\n":
                k -= 1
            if k >= 0 and code[k] in ")]":
                continue  # a subscript
            if k >= 0 and (code[k].isalnum() or code[k] == "_"):
                w = k
                while w >= 0 and (code[w].isalnum() or code[w] == "_"):
                    w -= 1
                if code[w + 1:k + 1] not in BEFORE_LAMBDA:
                    continue  # a subscript, an array or a structured binding
            close = self.src.pairs.get(i)
            if close is None:
                continue
            j = self.src.skip_space(close + 1)
            if code.startswith("<", j):  # template parameters
                depth = 0
                while j < len(code):
                    depth += {"<": 1, ">": -1}.get(code[j], 0)
                    j += 1
                    if depth == 0:
                        break
                j = self.src.skip_space(j)
            if j < len(code) and code[j] == "(":
                pclose = self.src.pairs.get(j)
                if pclose is None:
                    continue
                j = pclose + 1
            head = LAMBDA_HEAD.match(code, j)
            k = head.end() if head else -1
            if k not in self.src.pairs:
                continue
            trailing = head.group("type")
            deduced = trailing is None or DEDUCED_TRAILING.fullmatch(trailing)
            bodies.append((k, self.src.pairs[k], bool(deduced), "a lambda", "give it '-> QString'"))
            self.captures(i, close)

    def captures(self, start, end):
        """Captures with an initialiser (`[s = e]`, `[s{e}]`) deduce their type as `auto` does."""
        classify = Classifier(self.names, start).expression
        for part in split(nest(tokens(self.src.code[start + 1:end])), ","):
            while part and is_op(part[0], "&", "..."):
                part = part[1:]
            if len(part) >= 3 and isinstance(part[0], Tok) and part[0].kind == "id" and is_op(part[1], "="):
                found = classify(part[2:]) == BUILDER
            elif len(part) == 2 and isinstance(part[0], Tok) and (is_group(part[1], "{") or is_group(part[1], "(")):
                found = classify(part[1].items) == BUILDER
            else:
                continue
            if found:
                self.report(start, (f"the lambda capture '{part[0].text}' keeps a string built with + or %",
                                    f"capture '{part[0].text} = QString(...)'"))

    def returns(self, bodies):
        if not any(b[2] for b in bodies):
            return
        bodies.sort()
        starts = [b[0] for b in bodies]
        for m in re.finditer(r"\breturn\b", self.src.code):
            pos = m.start()
            inner = None
            for b in bodies[:bisect.bisect_left(starts, pos)]:
                if b[1] > pos:
                    inner = b  # the last one that holds the return is the innermost
            if inner is None or not inner[2]:
                continue
            start = m.end()
            if self.initialiser(start, self.src.end_of(start, ";")):
                self.report(pos, (f"{inner[3]} with a deduced return type returns a string built with + or %",
                                  inner[4]))

    def ctad(self):
        code = self.src.code
        for m in CTAD.finditer(code):
            j = m.end()
            if code[j] == "=":
                start = j + 1
                found = self.initialiser(start, self.src.end_of(start))
            else:
                close = self.src.pairs.get(j)
                found = close is not None and self.initialiser(j + 1, close, braced=True)
            if found:
                self.report(m.start(1), (f"'{code[m.start():m.end()].strip()}' deduces its template arguments "
                                         "from a string built with + or %", "spell them, with QString"))


def check(paths):
    """(path, line, what, fix) of every string builder kept in a deduced type."""
    sources = {}
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            sources[path] = blank_text(f.read())
    decls = {path: declarations(code) for path, code in sources.items()}
    tree = tree_kinds(decls.values())
    hits = []
    for path, code in sources.items():
        header = decls.get(os.path.splitext(path)[0] + ".h", [])
        names = Names(decls[path], header, tree)
        for hit in Checker(Source(path, code), names).run():
            hits.append((path,) + hit)
    return hits


def main(argv):
    files = argv[1:]
    if not files:
        for folder in FOLDERS:
            for base, _, names in os.walk(os.path.join(ROOT, folder)):
                files += [os.path.join(base, n) for n in sorted(names) if n.endswith(EXTENSIONS)]
    hits = check(sorted(files))
    for path, line, what, fix in sorted(hits):
        print(f"{os.path.relpath(path, ROOT)}:{line}: {what} (a QStringBuilder, which refers to its "
              f"operands); {fix}")
    return 1 if hits else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
