#!/usr/bin/env python3
"""The cases of check-string-builders.py: each snippet is written to a file
of its own, the check runs over all of them at once, and every snippet must
be reported exactly when it keeps a string builder in a deduced type, on the
line marked `// <-`. Run by the tests (ctest test "StringBuildersCases").

Usage: check-string-builders-test.py [CHECK]  (default: the check beside it)

A snippet is the body of
    void Case(const QString& a, const QString& b, int n, int m, bool cond)
unless it is marked as a whole file. `x_` and `y_` are names declared nowhere:
their type is unknown to the check.
"""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BODY = "void Case(const QString& a, const QString& b, int n, int m, bool cond) {\n%s\n}\n"


class File(str):
    """A snippet that is a whole file."""


# (what, code, reported)
CASES = [
    # Variables of a deduced type.
    ("auto s = sum", "  auto s = a + u\"x\"_s;  // <-", True),
    ("auto s{sum}", "  auto s{a + u\"x\"_s};  // <-", True),
    ("auto s(sum)", "  auto s(a + u\"x\"_s);  // <-", True),
    ("auto s = (sum)", "  auto s = (a + u\"x\"_s);  // <-", True),
    ("auto s = ((sum))", "  auto s = ((a + b));  // <-", True),
    ("auto s = {sum}", "  auto s = {a + b};  // <-", True),
    ("const auto s", "  const auto s = a + u\"x\"_s;  // <-", True),
    ("const auto& s", "  const auto& s = a + u\"x\"_s;  // <-", True),
    ("auto&& s", "  auto&& s = a + u\"x\"_s;  // <-", True),
    ("static const auto s", "  static const auto s = x_ + u\"x\"_s;  // <-", True),
    ("decltype(auto) s", "  decltype(auto) s = a + b;  // <-", True),
    ("auto in an if with an initialiser", "  if (auto s = a + b; !s.isEmpty()) {}  // <-", True),
    ("structured binding of make_pair", "  auto [s, k] = std::make_pair(a + b, 1);  // <-", True),
    ("auto of make_pair", "  auto p = std::make_pair(a % b, 1);  // <-", True),
    ("auto of std::tuple", "  auto t = std::tuple{n, x_ + u'/'};  // <-", True),
    ("class template arguments deduced", "  std::pair p{a + u\"x\"_s, 1};  // <-", True),
    ("conditional operator", "  auto s = cond ? a + u\"x\"_s : b + u\"y\"_s;  // <-", True),
    ("over several lines", "  auto s =  // <-\n      a +\n      u\"x\"_s;", True),
    ("name on its own line", "  const auto&\n      s  // <-\n      = a\n        + b;", True),
    # What makes a sum a text.
    ("QLatin1Char only", "  auto s = x_ + QLatin1Char('/');  // <-", True),
    ("QChar only", "  auto s = x_ + QChar(0x3000);  // <-", True),
    ("QDir::separator only", "  auto s = x_ + QDir::separator() + y_;  // <-", True),
    ("char16_t literal only", "  auto s = x_ + u'/';  // <-", True),
    ("character literal only", "  auto s = x_ + '/';  // <-", True),
    ("QStringLiteral only", "  auto s = QStringLiteral(\"x\") + x_;  // <-", True),
    ("_s literal only", "  auto s = x_ + u\"x\"_s;  // <-", True),
    ("QLatin1String only", "  auto s = x_ + QLatin1String(\"x\");  // <-", True),
    ("QLatin1StringView only", "  auto s = x_ + QLatin1StringView(\"x\");  // <-", True),
    ("QString::number only", "  auto s = QString::number(n) + x_;  // <-", True),
    ("tr only", "  auto s = tr(\"x\") + x_;  // <-", True),
    ("text methods only", "  auto s = x_.left(2) + y_.mid(1);  // <-", True),
    ("QString variables", "  auto s = a + b;  // <-", True),
    ("QString variable and an unknown", "  auto s = x_ + a;  // <-", True),
    ("declared in the same file",
     File("QString Name();\nvoid F() {\n  QString t;\n  auto s = Name() + t;  // <-\n}\n"), True),
    ("% of QString variables", "  auto s = a % b;  // <-", True),
    ("% of unknown names", "  auto s = x_ % y_;  // <-", True),
    ("% of a text and a sum", "  auto s = (x_ + y_) % u'/';  // <-", True),
    # Deduced return types.
    ("lambda without a return type",
     "  auto f = [&] { return a + u\"x\"_s; };  // <-", True),
    ("lambda with parameters", "  auto f = [](const QString& t) {\n    return t + QLatin1Char('x');  // <-\n  };", True),
    ("lambda -> auto", "  auto f = [&]() -> auto { return a + b; };  // <-", True),
    ("lambda -> decltype(auto)", "  auto f = [&]() -> decltype(auto) { return a % b; };  // <-", True),
    ("lambda mutable", "  auto f = [a]() mutable { return a + b; };  // <-", True),
    ("lambda return (sum)", "  auto f = [&] { return (a + b); };  // <-", True),
    ("lambda return over lines", "  auto f = [&] {\n    return a +  // <-\n           b;\n  };", True),
    ("lambda given as an argument", "  Each([&](int k) { return x_ + QString::number(k); });  // <-", True),
    ("lambda returned", "  auto g = [&] { return [&] { return a + b; }; };  // <-", True),
    ("generic lambda", "  auto f = []<typename T>(T t) { return t + u\"x\"_s; };  // <-", True),
    ("lambda noexcept", "  auto f = [&]() noexcept { return a + b; };  // <-", True),
    ("lambda inside a function returning QString",
     File("QString F(const QString& a) {\n  auto f = [&] { return a + u'x'; };  // <-\n  return f();\n}\n"), True),
    ("names known by the nearest declaration",
     File("void F(int p, int q) { auto k = p + q; }\n"
            "void G(const QString& p, const QString& q) { auto s = p + q; }  // <-\n"
            "void H(int p, int q) { auto r = p % q; }\n"), True),
    ("lambda capture s = sum", "  auto f = [s = a + u\"x\"_s] { return s.size(); };  // <-", True),
    ("lambda capture s{sum}", "  Each([&, s{x_ % y_}](int k) { Use(s, k); });  // <-", True),
    ("function auto f()", File("auto Join(const QString& a) {\n  return a + u\"x\"_s;  // <-\n}\n"), True),
    ("function auto f() -> auto",
     File("auto Join(const QString& a) -> auto {\n  return a + QLatin1Char('x');  // <-\n}\n"), True),
    ("function decltype(auto) f()",
     File("decltype(auto) Join(const QString& a) {\n  return a % a;  // <-\n}\n"), True),
    ("member function auto f() const",
     File("struct S {\n  QString name_;\n  auto Name() const { return name_ + u\"x\"_s; }  // <-\n};\n"), True),
    ("qualified function auto C::f()",
     File("auto S::Name() const {\n  return QDir::separator() + x_;  // <-\n}\n"), True),
    # Near misses: no builder, or not kept in a deduced type.
    ("auto of an int sum", "  auto k = n + m;", False),
    ("auto of an int and a literal", "  auto k = n + 1;", False),
    ("auto of unknown names summed", "  auto k = x_ + y_;", False),
    ("auto of a character and an int", "  auto c = 'a' + n;", False),
    ("auto of QString::number", "  auto s = QString::number(n);", False),
    ("auto of QString::number of a sum", "  auto s = QString::number(n + 1);", False),
    ("auto of a sum turned into a QString", "  auto s = QString(a + b);", False),
    ("auto of a member call on a sum", "  auto s = (a + b).toUpper();", False),
    ("auto of arg of a sum", "  auto s = u\"%1\"_s.arg(a + b);", False),
    ("QString s = sum", "  QString s = a + b;", False),
    ("const QString s = a % b", "  const QString s = a % b;", False),
    ("int modulo in an int", "  int r = x_ % y_;", False),
    ("auto of int modulo", "  auto r = n % m;", False),
    ("auto of modulo by a literal", "  auto r = x_ % 7;", False),
    ("auto of modulo of a size", "  auto r = x_.size() % y_;", False),
    ("auto of modulo of a cast", "  auto r = static_cast<int>(x_) % y_;", False),
    ("auto of a std::string sum", "  auto s = std::string(\"a\") + \"b\";", False),
    ("auto of a sum with std::to_string", "  auto s = \" \" + std::to_string(n);", False),
    ("auto of a list and a text", "  QStringList l;\n  auto s = l + a;", False),
    ("auto of a subtraction", "  auto k = x_ + u'0' - y_;", False),
    ("auto of a comparison", "  auto same = a + b == x_;", False),
    ("auto of a pair of plain values", "  auto p = std::make_pair(a, 1);", False),
    ("auto of a pointer sum", "  auto p = x_.begin() + 1;", False),
    ("auto of a subscript sum", "  auto c = x_[n + 1];", False),
    ("auto of a digit-separated number", "  auto k = 1'000 + n;", False),
    ("sum in a comment", "  auto s = QString();  // a + u\"b\"_s", False),
    ("sum in a block comment", "  auto s = /* a + b */ QString();", False),
    ("sum in a string", "  auto t = \"a + b % c\";", False),
    ("sum in a raw string", "  auto t = R\"(a + \"b\" % c)\";", False),
    ("range for over a list", "  for (const auto& s : x_) Use(s + a);", False),
    ("lambda returning QString", "  auto f = [&]() -> QString { return a + u\"x\"_s; };", False),
    ("lambda returning an int sum", "  auto f = [&] { return n + 1; };", False),
    ("lambda returning a QString of a sum", "  auto f = [&] { return QString(a + b); };", False),
    ("lambda with a sum not returned", "  auto f = [&] { QString s = a + b; return s; };", False),
    ("return in the function around a lambda",
     File("QString F(const QString& a) {\n  auto f = [] { return 1; };\n  return a + u\"x\"_s;\n}\n"), False),
    ("function returning QString", File("QString Join(const QString& a) { return a + u\"x\"_s; }\n"), False),
    ("function auto f() -> QString", File("auto Join(const QString& a) -> QString { return a % a; }\n"), False),
    ("auto function returning an int",
     File("auto Twice(int n) {\n  return n + n;\n}\n"), False),
    ("auto of a lambda", "  auto f = [](const QString& t) -> QString { return t + a; };", False),
    ("lambda returning int modulo", "  auto f = [](int k) { return k % 2; };", False),
    ("generic lambda returning modulo by a literal", "  auto f = [](auto k) { return k % 2; };", False),
    ("auto of modulo of a sum of ints", "  auto r = (n + 1) % m;", False),
    ("lambda returning QString inside a deduced lambda",
     "  auto f = [&] {\n    auto g = [&]() -> QString { return a + b; };\n    return g();\n  };", False),
    ("auto of new with a sum", "  auto w = new QLabel(a + b);", False),
    ("auto of a search for a sum", "  auto it = std::find(x_.begin(), x_.end(), a + b);", False),
    ("auto of a choice of plain texts", "  auto s = a.isEmpty() ? b : a;", False),
    ("auto of a pair with its arguments", "  auto p = std::pair<QString, int>(a + b, 1);", False),
    ("lambda capture of a QString", "  auto f = [s = QString(a + b)] { return s.size(); };", False),
    ("lambda capture of an int sum", "  auto f = [k = n + 1] { return k; };", False),
    ("class template with its arguments", "  std::pair<QString, int> p{a + b, 1};", False),
]


def main(argv):
    check = argv[1] if len(argv) > 1 else os.path.join(HERE, "check-string-builders.py")
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        expected = {}
        for i, (what, code, reported) in enumerate(CASES):
            text = code if isinstance(code, File) else BODY % code
            path = os.path.join(folder, f"case{i:03}.cpp")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            marked = [k + 1 for k, line in enumerate(text.split("\n")) if "// <-" in line]
            assert bool(marked) == reported, f"case '{what}': mark the reported line, and only that"
            expected[os.path.basename(path)] = set(marked)
        run = subprocess.run([sys.executable, check] + sorted(os.path.join(folder, n) for n in expected),
                             capture_output=True, text=True)
        found = {name: set() for name in expected}
        for line in run.stdout.splitlines():
            m = re.search(r"(case\d{3}\.cpp):(\d+):", line)
            if m:
                found[m.group(1)].add(int(m.group(2)))
        if run.stderr or run.returncode != (1 if any(found.values()) else 0):
            failures.append(f"the check failed to run, or its exit status {run.returncode} does not say "
                            f"whether it reported anything:\n{run.stderr}")
    for i, (what, code, reported) in enumerate(CASES):
        name = f"case{i:03}.cpp"
        if found[name] != expected[name]:
            if not found[name]:
                verdict = "missed"
            elif not expected[name]:
                verdict = "reported, but keeps no builder"
            else:
                verdict = f"reported on line {sorted(found[name])}, not {sorted(expected[name])}"
            failures.append(f"{what}: {verdict}\n    " + code.replace("\n", "\n    "))
    for f in failures:
        print(f)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} cases right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
