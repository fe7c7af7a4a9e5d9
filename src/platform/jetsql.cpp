/*
 * Turns one Jet SQL statement into SQLite text, along with its kind, its parameters, the table it
 * creates or drops and, on request, the sources of row ids. Tokenize splits the whole text first;
 * a recursive-descent Parser then reads the tokens once from left to right. There is no syntax
 * tree: the methods for queries and expressions return finished SQLite text for the piece they
 * consumed, plus the few facts that an outer level needs. Jet operators that SQLite lacks or
 * treats differently become calls of the jet_ functions registered in jetfunctions.cpp. Every
 * failure raises an error at once, so a Parser serves for one Run.
 */
#include "platform/jetsql.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <deque>

#include "platform/dayserial.h"
#include "platform/inputlimits.h"
#include "platform/vberror.h"

namespace vt::jetsql {

// Maps full-width digits and Latin letters to their ASCII forms and leaves the rest alone, so that
// both spellings of a name meet in one. The two blocks lie 0xFEE0 apart: full-width A, 0xFF21,
// becomes 0x41.
QString CanonicalName(QStringView name) {
  QString out;
  out.reserve(name.size());
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A)) {
      out += QChar(static_cast<char16_t>(u - 0xFEE0));
    } else {
      out += c;
    }
  }
  return out;
}

// The form for comparing names without regard to case or width. Names written into the SQL go
// through Quote instead, which keeps their case.
QString NameKey(QStringView name) { return CanonicalName(name).toCaseFolded(); }

// Looks up the type name without regard to case. An unknown name is no error but gives
// DbType::Variant.
DbType ParameterType(QStringView typeName) {
  static const QHash<QString, DbType> kTypes = {
      {QStringLiteral("bit"), DbType::Boolean},       {QStringLiteral("boolean"), DbType::Boolean},
      {QStringLiteral("yesno"), DbType::Boolean},     {QStringLiteral("logical"), DbType::Boolean},
      {QStringLiteral("byte"), DbType::Byte},         {QStringLiteral("integer1"), DbType::Byte},
      {QStringLiteral("short"), DbType::Integer},     {QStringLiteral("smallint"), DbType::Integer},
      {QStringLiteral("integer2"), DbType::Integer},  {QStringLiteral("long"), DbType::Long},
      {QStringLiteral("integer"), DbType::Long},      {QStringLiteral("int"), DbType::Long},
      {QStringLiteral("integer4"), DbType::Long},     {QStringLiteral("currency"), DbType::Currency},
      {QStringLiteral("money"), DbType::Currency},    {QStringLiteral("single"), DbType::Single},
      {QStringLiteral("real"), DbType::Single},       {QStringLiteral("ieeesingle"), DbType::Single},
      {QStringLiteral("float4"), DbType::Single},     {QStringLiteral("double"), DbType::Double},
      {QStringLiteral("float"), DbType::Double},      {QStringLiteral("float8"), DbType::Double},
      {QStringLiteral("ieeedouble"), DbType::Double}, {QStringLiteral("number"), DbType::Double},
      {QStringLiteral("numeric"), DbType::Double},    {QStringLiteral("datetime"), DbType::Date},
      {QStringLiteral("date"), DbType::Date},         {QStringLiteral("time"), DbType::Date},
      {QStringLiteral("text"), DbType::Text},         {QStringLiteral("char"), DbType::Text},
      {QStringLiteral("varchar"), DbType::Text},      {QStringLiteral("string"), DbType::Text},
      {QStringLiteral("alphanumeric"), DbType::Text}, {QStringLiteral("memo"), DbType::Memo},
      {QStringLiteral("longtext"), DbType::Memo},     {QStringLiteral("longchar"), DbType::Memo},
      {QStringLiteral("binary"), DbType::Binary},     {QStringLiteral("longbinary"), DbType::LongBinary},
      {QStringLiteral("value"), DbType::Variant},
  };
  return kTypes.value(typeName.toString().toLower(), DbType::Variant);
}

namespace {

// ---------------------------------------------------------------- tokens

enum class Tk { End, Word, Name, Str, Num, Date, Op };

// A token views the text it came from (or, for a string literal with
// doubled quotes, its contents kept by the tokenizer's caller), so that a
// long text is split without an allocation per token.
struct Token {
  Tk kind = Tk::End;
  QStringView text;  // word or name as written, string contents, number, date text, operator
  // Index in the statement, used to point at the place of an error.
  qsizetype pos = 0;
};

// Quotes up to 40 characters from the place of the error, with line breaks folded into blanks, and
// gives the position counted from 1. If nothing but blanks is left, the message says that the
// statement ended.
[[noreturn]] void SyntaxError(const QString& sql, qsizetype pos, const QString& what = QString()) {
  QString near = sql.mid(pos, 40).simplified();
  QString text = QStringLiteral("SQL ステートメントの構文エラーです。");
  if (!what.isEmpty()) text += QStringLiteral("\r\n") + what;
  text += near.isEmpty() ? QStringLiteral("\r\n(文の終わり)")
                         : QStringLiteral("\r\n(位置 %1: '%2')").arg(pos + 1).arg(near);
  Raise(ErrDbSyntax, text);
}

// For constructs the parser recognises but cannot translate. They raise an error code of their
// own, so a caller can tell them from malformed text.
[[noreturn]] void NotSupported(const QString& what) {
  Raise(ErrDbNotSupported, what + QStringLiteral("は使用できません。"));
}

// Beyond ASCII everything except white space belongs to a word, so Japanese names need no
// brackets. In ASCII only letters, digits and the underscore do.
bool IsWordChar(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return c.isLetterOrNumber() || u == u'_';
  return !c.isSpace();
}

// The tokens of `s`; `unescaped` keeps the contents of string literals that
// had doubled quotes (their tokens view them there).
std::vector<Token> Tokenize(const QString& s, std::deque<QString>& unescaped) {
  std::vector<Token> out;
  // Room for a token per two characters (texts need less), so that the
  // tokens of a long text are not moved again and again as they grow.
  out.reserve(static_cast<size_t>(s.size() / 2 + 2));
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (true) {
    while (i < n && s[i].isSpace()) ++i;
    if (i >= n) break;
    const QChar c = s[i];
    Token t;
    t.pos = i;
    // A bracketed name may hold blanks or be spelled like a keyword. Its own token kind keeps
    // IsKeyword from matching it later.
    if (c == u'[') {
      const qsizetype close = s.indexOf(u']', i + 1);
      if (close < 0) SyntaxError(s, i, QStringLiteral("']' がありません。"));
      t.kind = Tk::Name;
      t.text = QStringView(s).sliced(i + 1, close - i - 1);
      if (t.text.trimmed().isEmpty()) SyntaxError(s, i, QStringLiteral("名前が空です。"));
      i = close + 1;
    } else if (c == u'\'' || c == u'"') {
      // Either quote character opens a string and the same one closes it; the other is ordinary
      // text inside. A doubled quote stands for one, so the scan steps over the pair and notes
      // that the contents need rewriting.
      bool doubled = false;
      qsizetype j = i + 1;
      while (true) {
        if (j >= n) SyntaxError(s, i, QStringLiteral("文字列が閉じられていません。"));
        if (s[j] == c) {
          if (j + 1 < n && s[j + 1] == c) {
            doubled = true;
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      t.kind = Tk::Str;
      t.text = QStringView(s).sliced(i + 1, j - i - 1);
      if (doubled) {
        const QString quote(c);
        // 'it''s' is stored as it's, and the token views that copy. A deque leaves its elements in
        // place as it grows, so the views taken earlier stay valid.
        unescaped.push_back(t.text.toString().replace(quote + quote, quote));
        t.text = unescaped.back();
      }
      i = j + 1;
    } else if (c == u'#') {
      // Only the closing mark is looked for here. Whether the text is a date is decided when
      // ParsePrimary reaches the token.
      const qsizetype close = s.indexOf(u'#', i + 1);
      if (close < 0) SyntaxError(s, i, QStringLiteral("日付の '#' が閉じられていません。"));
      t.kind = Tk::Date;
      t.text = QStringView(s).sliced(i + 1, close - i - 1);
      i = close + 1;
    } else if (c.unicode() < 0x80 &&
               (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].unicode() < 0x80 && s[i + 1].isDigit()))) {
      qsizetype j = i;
      auto digits = [&] {
        while (j < n && s[j].unicode() < 0x80 && s[j].isDigit()) ++j;
      };
      digits();
      if (j < n && s[j] == u'.') {
        ++j;
        digits();
      }
      // An exponent belongs to the number only if a digit follows it, with or without a sign:
      // "1e5" is one token, while "1e" becomes the number 1 and the word e.
      if (j < n && (s[j] == u'e' || s[j] == u'E')) {
        qsizetype k = j + 1;
        if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
        if (k < n && s[k].unicode() < 0x80 && s[k].isDigit()) {
          j = k;
          digits();
        }
      }
      t.kind = Tk::Num;
      t.text = QStringView(s).sliced(i, j - i);
      i = j;
    } else if (IsWordChar(c)) {
      qsizetype j = i;
      while (j < n && IsWordChar(s[j])) ++j;
      // Takes in the suffix of names such as Left$; the function lookup cuts it off again.
      if (j < n && s[j] == u'$') ++j;
      t.kind = Tk::Word;
      t.text = QStringView(s).sliced(i, j - i);
      i = j;
    } else {
      static constexpr QStringView kTwo[] = {u"<>", u"<=", u">="};
      t.kind = Tk::Op;
      t.text = QStringView(s).sliced(i, 1);
      // A two-character operator replaces the single character, so "<=" does not fall apart into
      // "<" and "=".
      for (const QStringView op : kTwo) {
        if (QStringView(s).mid(i, 2) == op) t.text = QStringView(s).sliced(i, 2);
      }
      if (t.text.size() == 1 && !QStringView(u"=<>+-*/\\&^(),;.!").contains(c)) SyntaxError(s, i);
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  // The closing token has no text and stands at the length of the statement. Peek and take rely on
  // there being one: they stop at it instead of running off the list.
  Token end;
  end.pos = n;
  out.push_back(end);
  return out;
}

// Words that cannot serve as a bare name. Those of refused constructs, such as LIKE, XOR and
// TRANSFORM, belong here too, so that they are not read as names or aliases before the parser can
// refuse them.
const QStringList& Keywords() {
  static const QStringList k = {
      QStringLiteral("SELECT"),     QStringLiteral("FROM"),        QStringLiteral("WHERE"),
      QStringLiteral("AND"),        QStringLiteral("OR"),          QStringLiteral("NOT"),
      QStringLiteral("XOR"),        QStringLiteral("EQV"),         QStringLiteral("IMP"),
      QStringLiteral("IN"),         QStringLiteral("BETWEEN"),     QStringLiteral("LIKE"),
      QStringLiteral("IS"),         QStringLiteral("NULL"),        QStringLiteral("AS"),
      QStringLiteral("ON"),         QStringLiteral("INNER"),       QStringLiteral("LEFT"),
      QStringLiteral("RIGHT"),      QStringLiteral("OUTER"),       QStringLiteral("JOIN"),
      QStringLiteral("GROUP"),      QStringLiteral("BY"),          QStringLiteral("ORDER"),
      QStringLiteral("HAVING"),     QStringLiteral("ASC"),         QStringLiteral("DESC"),
      QStringLiteral("DISTINCT"),   QStringLiteral("DISTINCTROW"), QStringLiteral("ALL"),
      QStringLiteral("TOP"),        QStringLiteral("PERCENT"),     QStringLiteral("UNION"),
      QStringLiteral("INSERT"),     QStringLiteral("INTO"),        QStringLiteral("VALUES"),
      QStringLiteral("UPDATE"),     QStringLiteral("SET"),         QStringLiteral("DELETE"),
      QStringLiteral("PARAMETERS"), QStringLiteral("TRUE"),        QStringLiteral("FALSE"),
      QStringLiteral("MOD"),        QStringLiteral("EXISTS"),      QStringLiteral("TRANSFORM"),
      QStringLiteral("PIVOT"),      QStringLiteral("DROP"),        QStringLiteral("TABLE")};
  return k;
}

bool IsKeyword(const Token& t) {
  return t.kind == Tk::Word && Keywords().contains(t.text, Qt::CaseInsensitive);
}

// Puts the name in double quotes, which lets it hold blanks or match an SQLite keyword. A double
// quote inside is doubled.
QString Quote(QStringView name) {
  QString c = CanonicalName(name);
  c.replace(u'"', QStringLiteral("\"\""));
  return u'"' + c + u'"';
}

// Takes the plain contents and writes them in single quotes, whichever quotes the Jet text used,
// since SQLite reads double quotes as names. It's becomes 'It''s'.
QString StringLiteral(const QString& text) {
  QString t = text;
  t.replace(u'\'', QStringLiteral("''"));
  return u'\'' + t + u'\'';
}

// The day serial of a date literal: m/d/yyyy (or yyyy/m/d, yyyy-m-d),
// optionally followed by h:nn[:ss] [AM|PM]; a time alone is a fraction.
bool DateLiteralSerial(const QString& text, double* serial) {
  // The date and the time are each optional, so the pattern also matches a blank text; the check
  // below has to refuse that case itself.
  static const QRegularExpression re(QStringLiteral(
      R"(^\s*(?:(\d{1,4})[/\-](\d{1,2})[/\-](\d{1,4}))?\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*([AaPp][Mm])?)?\s*$)"));
  const auto m = re.match(text);
  if (!m.hasMatch() || text.trimmed().isEmpty()) return false;
  double s = 0;
  if (m.capturedLength(1) > 0) {
    int a = m.captured(1).toInt(), b = m.captured(2).toInt(), c = m.captured(3).toInt();
    int y, mo, d;
    // Three or four leading digits mean that the year comes first; otherwise the order is month,
    // day, year, so 3/4/1998 is the fourth of March.
    if (m.capturedLength(1) >= 3) {  // year first
      y = a;
      mo = b;
      d = c;
    } else {  // month / day / year
      mo = a;
      d = b;
      y = c;
      // Years of one or two digits fall into 1930 to 2029: 29 becomes 2029 and 30 becomes 1930.
      if (m.capturedLength(3) <= 2) y += (y < 30) ? 2000 : 1900;
    }
    const QDate date(y, mo, d);
    if (!date.isValid()) return false;
    s = ToSerial(date);
  }
  if (m.capturedLength(4) > 0) {
    int h = m.captured(4).toInt();
    const int n = m.captured(5).toInt(), sec = m.captured(6).toInt();
    const QString ampm = m.captured(7).toUpper();
    // With AM or PM the hour must lie in 1 to 12. 12 AM becomes hour 0 and 12 PM stays 12.
    if (!ampm.isEmpty()) {
      if (h < 1 || h > 12) return false;
      if (ampm == u"AM" && h == 12) h = 0;
      if (ampm == u"PM" && h != 12) h += 12;
    }
    if (h > 23 || n > 59 || sec > 59) return false;
    // 1:30 PM is hour 13, so (46800 + 1800) / 86400 = 0.5625 of a day. Seconds that were left out
    // read as 0.
    s += (h * 3600 + n * 60 + sec) / 86400.0;
  }
  *serial = s;
  return true;
}

// ---------------------------------------------------------------- parser

struct Expr {
  QString sql;
  bool isBool = false;  // a comparison or logical result (1 / 0 in SQLite)
};

// One table named in a FROM part. The table and alias are canonical but unquoted, for lookups and
// for the caller; sql is the quoted form with the alias.
struct Leaf {
  QString table, alias, sql;
};

// A translated FROM part. Beside the finished text it keeps the tables in the order written and
// the ON conditions on their own, because a joined UPDATE has to be put together anew from them.
// The flags outer and subquery mark the shapes that some rewrites cannot handle.
struct From {
  QString sql;
  std::vector<Leaf> leaves;
  QStringList ons;
  bool outer = false;
  bool subquery = false;
};

// One SELECT in pieces rather than as one text, so that ParseTopSelect can put it together again
// with a longer column list.
struct Core {
  QString head;  // SELECT [DISTINCT]
  QString list;
  QString into;  // canonical name, when INTO was given
  bool hasFrom = false;
  From from;
  QString rest;  // WHERE / GROUP BY / HAVING
  bool distinct = false, grouped = false, aggregate = false;
  // The number after TOP as written. It is not part of AssembleCore's text, since SQLite wants it
  // as a LIMIT after ORDER BY.
  QString top;
};

// The SQLite name of a function and how many arguments it takes. The bounds matter most for
// functions registered with a free count, such as jet_mid, which reads its arguments without
// checking that they are there.
struct ScalarFunction {
  const char* sqlName;
  int minArgs, maxArgs;
};

// Keys are in lower case and without the $ suffix, so look-ups must prepare the name the same way.
// A new function needs an entry here and one in the table of jetfunctions.cpp; abs is SQLite's
// own.
const QHash<QString, ScalarFunction>& ScalarFunctions() {
  static const QHash<QString, ScalarFunction> f = {
      {QStringLiteral("format"), {"jet_format", 1, 2}},
      {QStringLiteral("left"), {"jet_left", 2, 2}},
      {QStringLiteral("right"), {"jet_right", 2, 2}},
      {QStringLiteral("mid"), {"jet_mid", 2, 3}},
      {QStringLiteral("len"), {"jet_len", 1, 1}},
      {QStringLiteral("instr"), {"jet_instr", 2, 3}},
      {QStringLiteral("trim"), {"jet_trim", 1, 1}},
      {QStringLiteral("ltrim"), {"jet_ltrim", 1, 1}},
      {QStringLiteral("rtrim"), {"jet_rtrim", 1, 1}},
      {QStringLiteral("val"), {"jet_val", 1, 1}},
      {QStringLiteral("int"), {"jet_int", 1, 1}},
      {QStringLiteral("abs"), {"abs", 1, 1}},
      {QStringLiteral("now"), {"jet_now", 0, 0}},
      {QStringLiteral("date"), {"jet_date", 0, 0}},
      {QStringLiteral("year"), {"jet_year", 1, 1}},
      {QStringLiteral("month"), {"jet_month", 1, 1}},
      {QStringLiteral("day"), {"jet_day", 1, 1}},
      {QStringLiteral("dateadd"), {"jet_dateadd", 3, 3}},
      {QStringLiteral("datediff"), {"jet_datediff", 3, 3}},
  };
  return f;
}

bool IsFunctionName(QStringView word) {
  QString name = word.toString().toLower();
  if (name.endsWith(u'$')) name.chop(1);
  return ScalarFunctions().contains(name);
}

class Parser {
 public:
  // Only references to the text and the options are kept, and the tokens view the text, so both
  // must outlive the parser.
  Parser(const QString& text, const Options& options)
      : text_(text), options_(options), toks_(Tokenize(text, unescaped_)) {}

  // PARAMETERS has to come first: ParseNamePath tells a parameter from a column by the names
  // collected there.
  Translation Run() {
    if (kw(u"PARAMETERS")) ParseParameters();
    Translation tr;
    if (kw(u"SELECT")) {
      ParseTopSelect(tr);
    } else if (kw(u"INSERT")) {
      tr.kind = StatementKind::Insert;
      tr.sql = ParseInsert();
    } else if (kw(u"UPDATE")) {
      tr.kind = StatementKind::Update;
      tr.sql = ParseUpdate();
    } else if (kw(u"DELETE")) {
      tr.kind = StatementKind::Delete;
      tr.sql = ParseDelete();
    } else if (kw(u"DROP")) {
      take();
      expectKw(u"TABLE");
      tr.kind = StatementKind::DropTable;
      tr.table = CanonicalName(takeName());
      tr.sql = QStringLiteral("DROP TABLE ") + Quote(tr.table);
    } else if (kw(u"TRANSFORM")) {
      NotSupported(QStringLiteral("クロス集計クエリ"));
    } else {
      fail(QStringLiteral("SELECT、INSERT、UPDATE、DELETE のいずれかが必要です。"));
    }
    // One statement only: a final semicolon may follow, and after it nothing else.
    acceptOp(u";");
    if (peek().kind != Tk::End) fail(QStringLiteral("文の終わりの後に文字があります。"));
    tr.parameters = params_;
    return tr;
  }

 private:
  // ------------------------------------------------------------ helpers
  // One level of nesting for as long as it lives: every recursion of the
  // parser passes through one, so that a text nested beyond the bound is a
  // syntax error instead of a stack overflow.
  class Nesting {
   public:
    // The check throws before the count goes up, and the destructor does not run for an object
    // whose constructor threw, so the count stays balanced. With a bound of 200, the 201st level
    // open at once fails.
    explicit Nesting(Parser* p) : p_(p) {
      if (p_->depth_ >= limits::kSqlNesting) p_->fail(QStringLiteral("式の入れ子が深すぎます。"));
      ++p_->depth_;
    }
    ~Nesting() { --p_->depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser* p_;
  };

  // Looking past the end gives the closing token, so callers can look several tokens ahead without
  // a length check.
  const Token& peek(size_t k = 0) const { return toks_[std::min(i_ + k, toks_.size() - 1)]; }
  Token take() {
    Token t = toks_[i_];
    // The closing token is never passed, so repeated calls at the end keep returning it.
    if (i_ + 1 < toks_.size()) ++i_;
    return t;
  }
  bool kwAt(size_t k, QStringView word) const {
    const Token& t = peek(k);
    return t.kind == Tk::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
  }
  bool kw(QStringView word) const { return kwAt(0, word); }
  bool acceptKw(QStringView word) {
    if (!kw(word)) return false;
    take();
    return true;
  }
  void expectKw(QStringView word) {
    if (!acceptKw(word)) fail(QStringLiteral("'%1' が必要です。").arg(word.toString()));
  }
  bool op(QStringView o, size_t k = 0) const { return peek(k).kind == Tk::Op && peek(k).text == o; }
  bool acceptOp(QStringView o) {
    if (!op(o)) return false;
    take();
    return true;
  }
  void expectOp(QStringView o) {
    if (!acceptOp(o)) fail(QStringLiteral("'%1' が必要です。").arg(o.toString()));
  }
  [[noreturn]] void fail(const QString& what = QString()) const { SyntaxError(text_, peek().pos, what); }

  // A bare word counts as a name only if it is no keyword; a name in brackets always counts.
  bool isNameToken(size_t k = 0) const {
    const Token& t = peek(k);
    return t.kind == Tk::Name || (t.kind == Tk::Word && !IsKeyword(t));
  }
  QString takeName() {
    if (!isNameToken()) fail(QStringLiteral("名前が必要です。"));
    return take().text.toString();
  }
  // Jet's True is -1 while an SQLite comparison gives 1, so a logical result is negated wherever
  // it is used as a value: a = b as a column becomes (-("a" = "b")). NULL stays NULL. Places that
  // only test for truth, such as WHERE, use the sql as it is.
  static QString Value(const Expr& e) { return e.isBool ? QStringLiteral("(-") + e.sql + u')' : e.sql; }

  // ------------------------------------------------------------ parameters
  void ParseParameters() {
    take();
    while (true) {
      // Keywords are allowed as parameter names here, unlike in takeName.
      if (!(peek().kind == Tk::Word || peek().kind == Tk::Name))
        fail(QStringLiteral("パラメーター名が必要です。"));
      Parameter p;
      p.name = take().text.toString();
      if (peek().kind != Tk::Word) fail(QStringLiteral("パラメーターの型が必要です。"));
      p.type = ParameterType(take().text);
      if (acceptOp(u"(")) {  // Text (255)
        if (peek().kind != Tk::Num) fail();
        // The length in brackets must be a number, but its value is dropped.
        take();
        expectOp(u")");
      }
      const QString key = NameKey(p.name);
      if (paramIndex_.contains(key)) fail(QStringLiteral("パラメーター名が重複しています。"));
      // Numbers start at 1 to match SQLite's ?1, ?2 and so on, which leaves 0 free to mean "not a
      // parameter". The same name in another case or width counts as a duplicate.
      paramIndex_.insert(key, static_cast<int>(params_.size()) + 1);
      params_.push_back(p);
      if (acceptOp(u",")) continue;
      expectOp(u";");
      break;
    }
  }

  // ------------------------------------------------------------ SELECT
  void ParseTopSelect(Translation& tr) {
    std::vector<Core> cores;
    const QString sql = ParseQuery(&cores);
    const Core& first = cores.front();
    if (!first.into.isEmpty()) {
      tr.kind = StatementKind::SelectInto;
      tr.table = first.into;
      // SELECT ... INTO has no direct counterpart in SQLite, so the query becomes the source of a
      // CREATE TABLE ... AS.
      tr.sql = QStringLiteral("CREATE TABLE ") + Quote(first.into) + QStringLiteral(" AS ") + sql;
      return;
    }
    tr.kind = StatementKind::Select;
    tr.sql = sql;
    // Row ids are added only where each result row comes from one row of each table. DISTINCT,
    // grouping, aggregates and UNION merge rows, and a subquery in FROM has no table row behind
    // it. In those cases the statement stays as it is and rowidSources stays empty.
    if (options_.addRowids && cores.size() == 1 && first.hasFrom && !first.distinct && !first.grouped &&
        !first.aggregate && !first.from.subquery) {
      // Rebuild with one row-id column per table of the FROM part.
      QString list = first.list;
      for (const Leaf& leaf : first.from.leaves) {
        // Where there is an alias it must be used, because it hides the table's own name. The
        // extra columns follow the selected ones in the same order as rowidSources, so a caller
        // can match them from the end of the row.
        list += QStringLiteral(", ") + Quote(leaf.alias.isEmpty() ? leaf.table : leaf.alias) +
                QStringLiteral(".rowid");
        tr.rowidSources.push_back({leaf.table, leaf.alias});
      }
      tr.sql = AssembleCore(first, list) + orderBy_ +
               (first.top.isEmpty() ? QString() : QStringLiteral(" LIMIT ") + first.top);
    }
  }

  static QString AssembleCore(const Core& c, const QString& list) {
    QString s = c.head + u' ' + list;
    if (c.hasFrom) s += QStringLiteral(" FROM ") + c.from.sql;
    return s + c.rest;
  }

  // A query: one or more SELECTs joined by UNION, then ORDER BY; `cores`
  // receives the parts of each SELECT (the top level uses them).
  QString ParseQuery(std::vector<Core>* coresOut = nullptr) {
    // Subqueries come back here through ParseFromPrimary, ParseCompare and ParsePrimary, so each
    // nested query counts as a level.
    const Nesting nest(this);
    std::vector<Core> cores;
    cores.push_back(ParseCore());
    QString sql = AssembleCore(cores.back(), cores.back().list);
    while (acceptKw(u"UNION")) {
      const bool all = acceptKw(u"ALL");
      cores.push_back(ParseCore());
      // Only the first SELECT of a UNION may name a target table.
      if (!cores.back().into.isEmpty()) fail();
      sql += all ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
      sql += AssembleCore(cores.back(), cores.back().list);
    }
    // A LIMIT in SQLite holds for the whole UNION while TOP belongs to a single SELECT, so the
    // combination is refused rather than given another meaning.
    for (const Core& c : cores) {
      if (!c.top.isEmpty() && cores.size() > 1) NotSupported(QStringLiteral("UNION と TOP の組み合わせ"));
    }
    QString order;
    if (acceptKw(u"ORDER")) {
      expectKw(u"BY");
      QStringList items;
      do {
        QString item = Value(ParseExpr());
        if (acceptKw(u"DESC")) {
          item += QStringLiteral(" DESC");
        } else if (acceptKw(u"ASC")) {
          item += QStringLiteral(" ASC");
        }
        items << item;
      } while (acceptOp(u","));
      order = QStringLiteral(" ORDER BY ") + items.join(QStringLiteral(", "));
    }
    sql += order;
    // TOP 5 ends up as LIMIT 5, after ORDER BY, so the rows are sorted before they are cut off.
    if (!cores.front().top.isEmpty()) sql += QStringLiteral(" LIMIT ") + cores.front().top;
    if (coresOut) {
      *coresOut = std::move(cores);
      // Kept for the top-level query alone, which is the one that passes coresOut. If nested
      // queries wrote it as well, their sorting could end up in the text that ParseTopSelect
      // rebuilds.
      orderBy_ = order;
    }
    return sql;
  }

  Core ParseCore() {
    Core c;
    expectKw(u"SELECT");
    c.head = QStringLiteral("SELECT");
    if (acceptKw(u"DISTINCT")) {
      c.distinct = true;
      c.head += QStringLiteral(" DISTINCT");
    } else if (!acceptKw(u"DISTINCTROW")) {
      acceptKw(u"ALL");
    }
    if (acceptKw(u"TOP")) {
      if (peek().kind != Tk::Num) fail(QStringLiteral("TOP の後に数値が必要です。"));
      c.top = take().text.toString();
      if (kw(u"PERCENT")) NotSupported(QStringLiteral("TOP ... PERCENT"));
    }
    bool aggregate = false;
    // Each SELECT puts its own flag on the stack, so an aggregate inside a subquery marks that
    // subquery and not the query around it. The flag is a local variable, and the entry has to be
    // popped before this method returns.
    aggregates_.push_back(&aggregate);
    QStringList items;
    do {
      if (acceptOp(u"*")) {
        items << QStringLiteral("*");
        continue;
      }
      QString item = Value(ParseExpr());
      if (acceptKw(u"AS")) item += QStringLiteral(" AS ") + Quote(takeName());
      items << item;
    } while (acceptOp(u","));
    c.list = items.join(QStringLiteral(", "));
    if (acceptKw(u"INTO")) c.into = CanonicalName(takeName());
    if (acceptKw(u"FROM")) {
      c.hasFrom = true;
      c.from = ParseFromList();
    }
    // WHERE only tests for truth, so the condition goes in without the change of sign that Value
    // makes.
    if (acceptKw(u"WHERE")) c.rest += QStringLiteral(" WHERE ") + ParseExpr().sql;
    if (acceptKw(u"GROUP")) {
      expectKw(u"BY");
      c.grouped = true;
      QStringList g;
      do g << Value(ParseExpr());
      while (acceptOp(u","));
      c.rest += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    }
    if (acceptKw(u"HAVING")) {
      // HAVING without GROUP BY still folds the rows into a group, so it also rules out row ids.
      c.grouped = true;
      c.rest += QStringLiteral(" HAVING ") + ParseExpr().sql;
    }
    aggregates_.pop_back();
    c.aggregate = aggregate;
    return c;
  }

  // ------------------------------------------------------------ FROM
  From ParseFromList() {
    From f = ParseFromItem();
    while (acceptOp(u",")) {
      From g = ParseFromItem();
      f.sql += QStringLiteral(", ") + g.sql;
      f.leaves.insert(f.leaves.end(), g.leaves.begin(), g.leaves.end());
      f.ons += g.ons;
      f.outer = f.outer || g.outer;
      f.subquery = f.subquery || g.subquery;
    }
    return f;
  }

  // Joins chain to the left: each turn adds one more table and its ON condition to the text so
  // far. Brackets around a join are handled in ParseFromPrimary, which calls back into this
  // method.
  From ParseFromItem() {
    From f = ParseFromPrimary();
    while (true) {
      QString join;
      if (kw(u"INNER") && kwAt(1, u"JOIN")) {
        join = QStringLiteral("INNER JOIN");
        take();
      } else if (kw(u"LEFT") || kw(u"RIGHT")) {
        // OUTER is optional and is left out of the result, as LEFT JOIN and RIGHT JOIN mean the
        // same without it.
        join = take().text.toString().toUpper() + QStringLiteral(" JOIN");
        acceptKw(u"OUTER");
        f.outer = true;
        if (!kw(u"JOIN")) fail();
      } else {
        break;
      }
      expectKw(u"JOIN");
      From r = ParseFromPrimary();
      expectKw(u"ON");
      const Expr on = ParseExpr();
      f.sql += u' ' + join + u' ' + r.sql + QStringLiteral(" ON ") + on.sql;
      f.leaves.insert(f.leaves.end(), r.leaves.begin(), r.leaves.end());
      f.ons += r.ons;
      // The condition is kept a second time outside the text, for ParseUpdate, which drops the
      // join syntax and needs the bare conditions.
      f.ons << on.sql;
      f.outer = f.outer || r.outer;
      f.subquery = f.subquery || r.subquery;
    }
    return f;
  }

  From ParseFromPrimary() {
    From f;
    // A bracket opens either a subquery, which must be given a name here with or without AS, or a
    // nested join, whose brackets are kept because they decide the order of joining.
    if (acceptOp(u"(")) {
      const Nesting nest(this);
      if (kw(u"SELECT")) {
        const QString q = ParseQuery();
        expectOp(u")");
        acceptKw(u"AS");
        f.sql = u'(' + q + QStringLiteral(") AS ") + Quote(takeName());
        f.subquery = true;
        return f;
      }
      f = ParseFromItem();
      expectOp(u")");
      f.sql = u'(' + f.sql + u')';
      return f;
    }
    Leaf leaf;
    leaf.table = CanonicalName(takeName());
    if (acceptKw(u"AS")) {
      leaf.alias = CanonicalName(takeName());
    } else if (isNameToken()) {
      leaf.alias = CanonicalName(take().text);
    }
    leaf.sql = Quote(leaf.table);
    if (!leaf.alias.isEmpty()) leaf.sql += QStringLiteral(" AS ") + Quote(leaf.alias);
    f.sql = leaf.sql;
    f.leaves.push_back(leaf);
    return f;
  }

  // The leaf named by `qualifier` (its alias, or its table when it has no alias).
  static const Leaf* FindLeaf(const From& f, const QString& qualifier) {
    const QString key = NameKey(qualifier);
    for (const Leaf& l : f.leaves) {
      if (NameKey(l.alias.isEmpty() ? l.table : l.alias) == key) return &l;
    }
    return nullptr;
  }

  // ------------------------------------------------------------ INSERT / UPDATE / DELETE
  QString ParseInsert() {
    take();
    expectKw(u"INTO");
    QString sql = QStringLiteral("INSERT INTO ") + Quote(takeName());
    if (acceptOp(u"(")) {
      QStringList cols;
      do cols << Quote(takeName());
      while (acceptOp(u","));
      expectOp(u")");
      sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
    }
    if (acceptKw(u"VALUES")) {
      expectOp(u"(");
      QStringList values;
      do values << Value(ParseExpr());
      while (acceptOp(u","));
      expectOp(u")");
      return sql + QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
    }
    if (!kw(u"SELECT")) fail(QStringLiteral("VALUES または SELECT が必要です。"));
    return sql + u' ' + ParseQuery();
  }

  // SQLite cannot update a join, so a joined update becomes UPDATE ... FROM. UPDATE a INNER JOIN b
  // ON a.id = b.id SET a.x = b.y turns into UPDATE "a" SET "x" = "b"."y" FROM "b" WHERE ("a"."id"
  // = "b"."id").
  QString ParseUpdate() {
    take();
    const From f = ParseFromItem();
    expectKw(u"SET");
    struct Assignment {
      QString qualifier, column, value;
    };
    std::vector<Assignment> assignments;
    do {
      Assignment a;
      a.column = takeName();
      if (acceptOp(u".") || acceptOp(u"!")) {
        a.qualifier = a.column;
        a.column = takeName();
      }
      expectOp(u"=");
      a.value = Value(ParseExpr());
      assignments.push_back(a);
    } while (acceptOp(u","));
    QString where;
    if (acceptKw(u"WHERE")) where = ParseExpr().sql;

    QStringList sets;
    // SQLite allows no table name before a column in SET, so the qualifier is dropped here and
    // serves only to find the target below.
    for (const Assignment& a : assignments) sets << Quote(a.column) + QStringLiteral(" = ") + a.value;
    if (f.leaves.size() == 1 && f.ons.isEmpty() && !f.subquery) {
      QString sql = QStringLiteral("UPDATE ") + f.leaves.front().sql + QStringLiteral(" SET ") +
                    sets.join(QStringLiteral(", "));
      if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
      return sql;
    }
    // Moving ON conditions into WHERE is equal to the join only for inner joins; an outer join
    // would lose its unmatched rows.
    if (f.outer || f.subquery) NotSupported(QStringLiteral("外部結合またはサブクエリを含む更新クエリ"));

    // The target: the table whose columns SET names.
    const Leaf* target = nullptr;
    // A qualifier decides the table; without one, the first table in FROM order that columnLookup
    // says has the column is taken. A column that neither settles is passed over. Two different
    // targets are refused, since SQLite updates one table per statement.
    for (const Assignment& a : assignments) {
      const Leaf* t = nullptr;
      if (!a.qualifier.isEmpty()) {
        t = FindLeaf(f, a.qualifier);
        if (!t) fail(QStringLiteral("'%1' は FROM 句にありません。").arg(a.qualifier));
      } else if (options_.columnLookup) {
        const QString col = CanonicalName(a.column);
        for (const Leaf& l : f.leaves) {
          if (options_.columnLookup(l.table, col)) {
            t = &l;
            break;
          }
        }
      }
      if (!t) continue;
      if (target && target != t) NotSupported(QStringLiteral("複数のテーブルを変更する更新クエリ"));
      target = t;
    }
    // No assignment named a table that could be found, so the first one in the FROM part is taken.
    if (!target) target = &f.leaves.front();
    QStringList others;
    for (const Leaf& l : f.leaves) {
      // The target is left out of FROM, because listing it again would join the table with itself.
      if (&l != target) others << l.sql;
    }
    QString sql = QStringLiteral("UPDATE ") + target->sql + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                  others.join(QStringLiteral(", "));
    QStringList conditions;
    for (const QString& on : f.ons) conditions << on;
    // The brackets keep the whole WHERE condition together when AND links it to the join
    // conditions.
    if (!where.isEmpty()) conditions << u'(' + where + u')';
    if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql;
  }

  // A delete over a join selects the row ids first. DELETE a.* FROM a INNER JOIN b ON a.id = b.id
  // becomes DELETE FROM "a" WHERE rowid IN (SELECT "a".rowid FROM "a" INNER JOIN "b" ON ("a"."id"
  // = "b"."id")). The join text stays whole, so outer joins work too, and a row matched several
  // times is still deleted once.
  QString ParseDelete() {
    take();
    QString qualifier;
    if (acceptOp(u"*")) {
    } else if (isNameToken() && (op(u".", 1) || op(u"!", 1)) && op(u"*", 2)) {
      qualifier = take().text.toString();
      take();
      take();
    }
    expectKw(u"FROM");
    const From f = ParseFromItem();
    QString where;
    if (acceptKw(u"WHERE")) where = ParseExpr().sql;
    if (f.leaves.size() == 1 && f.ons.isEmpty() && !f.subquery) {
      QString sql = QStringLiteral("DELETE FROM ") + f.leaves.front().sql;
      if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
      return sql;
    }
    if (f.subquery) NotSupported(QStringLiteral("サブクエリを含む削除クエリ"));
    // Without a qualifier the rows of the first table are deleted.
    const Leaf* target = qualifier.isEmpty() ? &f.leaves.front() : FindLeaf(f, qualifier);
    if (!target) fail(QStringLiteral("'%1' は FROM 句にありません。").arg(qualifier));
    QString sql = QStringLiteral("DELETE FROM ") + Quote(target->table) +
                  QStringLiteral(" WHERE rowid IN (SELECT ") +
                  Quote(target->alias.isEmpty() ? target->table : target->alias) +
                  QStringLiteral(".rowid FROM ") + f.sql;
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return sql + u')';
  }

  // ------------------------------------------------------------ expressions
  Expr ParseExpr() {
    const Nesting nest(this);
    return ParseOr();
  }

  // A chain of one left-associative logical operator: "((a OR b) OR c)",
  // built in one pass so that long chains stay linear in their length.
  template <class Next>
  Expr LogicalChain(QStringView keyword, const QString& glue, Next next) {
    Expr first = (this->*next)();
    // A lone operand passes through unchanged and keeps its isBool; only a real chain becomes a
    // logical result.
    if (!kw(keyword)) return first;
    QStringList rest;
    qsizetype size = first.sql.size();
    while (acceptKw(keyword)) {
      rest << (this->*next)().sql;
      size += 2 + glue.size() + rest.back().size();
    }
    QString sql;
    sql.reserve(size);
    // All opening brackets come first, one per further operand, and each operand then closes one.
    // For a OR b OR c the text starts with "((" and goes on with "a", " OR b)" and " OR c)".
    sql.fill(u'(', rest.size());
    sql += first.sql;
    for (const QString& r : rest) sql += glue + r + u')';
    return {sql, true};
  }

  Expr ParseOr() {
    Expr l = LogicalChain(u"OR", QStringLiteral(" OR "), &Parser::ParseAnd);
    // These operators bind more loosely than OR, so they show up only after a whole OR chain.
    // Refusing them here gives a clearer error than a stray word would.
    if (kw(u"XOR") || kw(u"EQV") || kw(u"IMP"))
      NotSupported(peek().text.toString().toUpper() + QStringLiteral(" 演算子"));
    return l;
  }

  Expr ParseAnd() { return LogicalChain(u"AND", QStringLiteral(" AND "), &Parser::ParseNot); }

  Expr ParseNot() {
    if (acceptKw(u"NOT")) {
      // A row of NOTs recurses without passing through ParseExpr, so it needs a nesting level of
      // its own.
      const Nesting nest(this);
      const Expr e = ParseNot();
      return {QStringLiteral("(NOT ") + e.sql + u')', true};
    }
    return ParseCompare();
  }

  // Comparisons chain to the left, and Value makes the earlier result a Jet number first: a = b =
  // True becomes ((-("a" = "b")) = -1), which holds when a equals b.
  Expr ParseCompare() {
    Expr l = ParseConcat();
    while (true) {
      const Token& t = peek();
      if (t.kind == Tk::Op && (t.text == u"=" || t.text == u"<>" || t.text == u"<" || t.text == u">" ||
                               t.text == u"<=" || t.text == u">=")) {
        const QString o = take().text.toString();
        const Expr r = ParseConcat();
        l = {u'(' + Value(l) + u' ' + o + u' ' + Value(r) + u')', true};
        continue;
      }
      if (acceptKw(u"IS")) {
        const bool neg = acceptKw(u"NOT");
        expectKw(u"NULL");
        l = {u'(' + Value(l) + (neg ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")), true};
        continue;
      }
      bool neg = false;
      // NOT is taken only when the next word shows that it belongs to the operator. Otherwise it
      // stays unread and the expression ends before it.
      if (kw(u"NOT") && (kwAt(1, u"BETWEEN") || kwAt(1, u"IN") || kwAt(1, u"LIKE"))) {
        take();
        neg = true;
      }
      const QString notText = neg ? QStringLiteral(" NOT") : QString();
      if (acceptKw(u"BETWEEN")) {
        // The bounds are read one level below the logical operators, so the AND between them is
        // not taken for a logical AND.
        const Expr a = ParseConcat();
        expectKw(u"AND");
        const Expr b = ParseConcat();
        l = {u'(' + Value(l) + notText + QStringLiteral(" BETWEEN ") + Value(a) + QStringLiteral(" AND ") +
                 Value(b) + u')',
             true};
        continue;
      }
      if (acceptKw(u"IN")) {
        expectOp(u"(");
        QString inner;
        // The list is either a subquery or one or more expressions; an empty list is a syntax
        // error.
        if (kw(u"SELECT")) {
          inner = ParseQuery();
        } else {
          QStringList items;
          do items << Value(ParseExpr());
          while (acceptOp(u","));
          inner = items.join(QStringLiteral(", "));
        }
        expectOp(u")");
        l = {u'(' + Value(l) + notText + QStringLiteral(" IN (") + inner + QStringLiteral("))"), true};
        continue;
      }
      if (kw(u"LIKE")) NotSupported(QStringLiteral("LIKE 演算子"));
      break;
    }
    return l;
  }

  // A level of operators that become a call of one of the dialect's
  // functions with both sides.
  template <class Accept, class Next>
  Expr FunctionLevel(Accept accept, Next next, const char* function) {
    Expr l = (this->*next)();
    while ((this->*accept)()) {
      const Expr r = (this->*next)();
      l = {QString::fromLatin1(function) + u'(' + Value(l) + QStringLiteral(", ") + Value(r) + u')', false};
    }
    return l;
  }
  bool AcceptConcat() { return acceptOp(u"&"); }
  bool AcceptMod() { return acceptKw(u"MOD"); }
  bool AcceptIntDiv() { return acceptOp(u"\\"); }

  Expr ParseConcat() { return FunctionLevel(&Parser::AcceptConcat, &Parser::ParseAdd, "jet_concat"); }

  Expr ParseAdd() {
    Expr l = ParseMod();
    while (op(u"+") || op(u"-")) {
      const QString o = take().text.toString();
      const Expr r = ParseMod();
      l = {u'(' + Value(l) + u' ' + o + u' ' + Value(r) + u')', false};
    }
    return l;
  }

  Expr ParseMod() { return FunctionLevel(&Parser::AcceptMod, &Parser::ParseIntDiv, "jet_mod"); }
  Expr ParseIntDiv() { return FunctionLevel(&Parser::AcceptIntDiv, &Parser::ParseMul, "jet_idiv"); }

  Expr ParseMul() {
    Expr l = ParseUnary();
    while (op(u"*") || op(u"/")) {
      const bool mul = take().text == u"*";
      const Expr r = ParseUnary();
      // SQLite cuts the quotient of two integers, so 7 / 2 would be 3. With the left side cast to
      // REAL it gives 3.5, as the Jet operator does.
      l = mul ? Expr{u'(' + Value(l) + QStringLiteral(" * ") + Value(r) + u')', false}
              : Expr{QStringLiteral("(CAST(") + Value(l) + QStringLiteral(" AS REAL) / ") + Value(r) + u')',
                     false};
    }
    return l;
  }

  // Signs bind more loosely than ^ and more tightly than * and /, so -2 ^ 2 is the negative of 2 ^
  // 2, that is -4.
  Expr ParseUnary() {
    if (acceptOp(u"-")) {
      const Nesting nest(this);
      return {QStringLiteral("(-") + Value(ParseUnary()) + u')', false};
    }
    if (acceptOp(u"+")) {
      const Nesting nest(this);
      return {Value(ParseUnary()), false};
    }
    return ParsePow();
  }

  // Powers group from the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64. A minus is allowed right after the
  // operator, as in 2 ^ -3, and then takes everything up to the end of the powers that follow it.
  Expr ParsePow() {
    Expr l = ParsePrimary();
    while (acceptOp(u"^")) {
      const Expr r = op(u"-") ? ParseUnary() : ParsePrimary();
      l = {QStringLiteral("jet_pow(") + Value(l) + QStringLiteral(", ") + Value(r) + u')', false};
    }
    return l;
  }

  Expr ParsePrimary() {
    // The reference stays valid while tokens are taken, because the token list does not change
    // after the constructor.
    const Token& t = peek();
    switch (t.kind) {
      case Tk::Num: return {take().text.toString(), false};
      case Tk::Str: return {StringLiteral(take().text.toString()), false};
      case Tk::Date: {
        double serial = 0;
        if (!DateLiteralSerial(t.text.toString(), &serial))
          fail(QStringLiteral("日付の形式が正しくありません。"));
        take();
        // A date becomes its serial as a plain number. Seventeen significant digits are enough to
        // read the same double back, so comparisons with stored serials stay exact.
        return {QString::number(serial, 'g', 17), false};
      }
      case Tk::Op:
        if (acceptOp(u"(")) {
          if (kw(u"SELECT")) {
            const QString q = ParseQuery();
            expectOp(u")");
            return {u'(' + q + u')', false};
          }
          const Expr e = ParseExpr();
          expectOp(u")");
          // Brackets keep the logical flag, so (a = b) used as a value still gets its change of
          // sign outside.
          return {u'(' + e.sql + u')', e.isBool};
        }
        fail();
      case Tk::Word:
        // TRUE is written as -1, the same number that Value makes of a comparison that holds.
        if (acceptKw(u"TRUE")) return {QStringLiteral("-1"), false};
        if (acceptKw(u"FALSE")) return {QStringLiteral("0"), false};
        if (acceptKw(u"NULL")) return {QStringLiteral("NULL"), false};
        if (acceptKw(u"EXISTS")) {
          expectOp(u"(");
          const QString q = ParseQuery();
          expectOp(u")");
          return {QStringLiteral("EXISTS (") + q + u')', true};
        }
        // LEFT and RIGHT are join keywords and function names at once; an opening bracket right
        // after the word makes it a function. Other keywords before a bracket are a syntax error.
        if (op(u"(", 1) && (!IsKeyword(t) || IsFunctionName(t.text))) return ParseFunction();
        if (IsKeyword(t)) fail();
        return ParseNamePath();
      case Tk::Name: return ParseNamePath();
      case Tk::End: fail(QStringLiteral("式が必要です。"));
    }
    fail();
  }

  // A single name is looked up among the declared parameters first, so a parameter hides a column
  // of the same name, and each use of it refers to the same number. A name with a qualifier is not
  // looked up there.
  Expr ParseNamePath() {
    const QString first = take().text.toString();
    if (!(op(u".") || op(u"!"))) {
      const int param = paramIndex_.value(NameKey(first), 0);
      if (param > 0) return {u'?' + QString::number(param), false};
      return {Quote(first), false};
    }
    QString sql = Quote(first);
    // The separators . and ! mean the same and both come out as a point. After one, even a keyword
    // is accepted as a name.
    while (acceptOp(u".") || acceptOp(u"!")) {
      if (acceptOp(u"*")) return {sql + QStringLiteral(".*"), false};
      if (!(peek().kind == Tk::Word || peek().kind == Tk::Name)) fail(QStringLiteral("名前が必要です。"));
      sql += u'.' + Quote(take().text);
    }
    return {sql, false};
  }

  // The opening bracket has already been taken. A closing one right away gives an empty list, as
  // in Now().
  QStringList ParseArguments() {
    QStringList args;
    if (acceptOp(u")")) return args;
    do args << Value(ParseExpr());
    while (acceptOp(u","));
    expectOp(u")");
    return args;
  }

  // Marks the SELECT being read, if there is one. A nullptr on top means that the parser is inside
  // an aggregate's argument, and nothing is marked.
  void MarkAggregate() {
    if (!aggregates_.empty() && aggregates_.back()) *aggregates_.back() = true;
  }

  // The names handled first need a translation of their own or are SQLite aggregates; the rest go
  // through the table of scalar functions. Lookup ignores case and a $ at the end.
  Expr ParseFunction() {
    const Token nameTok = take();
    QString name = nameTok.text.toString().toLower();
    if (name.endsWith(u'$')) name.chop(1);
    expectOp(u"(");
    if (name == u"iif") {
      const Expr c = ParseExpr();
      expectOp(u",");
      const QString a = Value(ParseExpr());
      expectOp(u",");
      const QString b = Value(ParseExpr());
      expectOp(u")");
      // The condition is only tested for truth, so it goes in without Value, while both results
      // are values and need it. CASE evaluates just the branch it chooses.
      return {QStringLiteral("(CASE WHEN ") + c.sql + QStringLiteral(" THEN ") + a +
                  QStringLiteral(" ELSE ") + b + QStringLiteral(" END)"),
              false};
    }
    if (name == u"switch") {
      QString sql = QStringLiteral("(CASE");
      do {
        const Expr c = ParseExpr();
        expectOp(u",");
        const QString v = Value(ParseExpr());
        sql += QStringLiteral(" WHEN ") + c.sql + QStringLiteral(" THEN ") + v;
      } while (acceptOp(u","));
      expectOp(u")");
      // There is no ELSE, so the result is NULL when no condition holds.
      return {sql + QStringLiteral(" END)"), false};
    }
    if (name == u"isnull") {
      const QString x = Value(ParseExpr());
      expectOp(u")");
      return {u'(' + x + QStringLiteral(" IS NULL)"), true};
    }
    // Count(*) is caught here because ParseArguments reads expressions, and a bare star is none.
    // For any other argument acceptOp consumes nothing and the general case below follows.
    if (name == u"count" && acceptOp(u"*")) {
      expectOp(u")");
      MarkAggregate();
      return {QStringLiteral("COUNT(*)"), false};
    }
    if (name == u"count" || name == u"sum" || name == u"avg" || name == u"min" || name == u"max") {
      // Arguments of an aggregate belong to the rows, not to the group.
      aggregates_.push_back(nullptr);
      const QStringList args = ParseArguments();
      aggregates_.pop_back();
      if (args.size() != 1)
        fail(QStringLiteral("関数 '%1' の引数の数が正しくありません。").arg(nameTok.text));
      MarkAggregate();
      return {name.toUpper() + u'(' + args.front() + u')', false};
    }
    const auto it = ScalarFunctions().constFind(name);
    if (it == ScalarFunctions().constEnd()) {
      // An unknown function has its own error code, apart from the syntax errors.
      Raise(ErrDbUnknownFunction, QStringLiteral("式に未定義の関数 '%1' があります。").arg(nameTok.text));
    }
    const QStringList args = ParseArguments();
    if (args.size() < it->minArgs || args.size() > it->maxArgs) {
      fail(QStringLiteral("関数 '%1' の引数の数が正しくありません。").arg(nameTok.text));
    }
    return {QString::fromLatin1(it->sqlName) + u'(' + args.join(QStringLiteral(", ")) + u')', false};
  }

  const QString& text_;
  const Options& options_;
  std::deque<QString> unescaped_;  // declared before the tokens that view it
  std::vector<Token> toks_;
  size_t i_ = 0;
  std::vector<Parameter> params_;
  // NameKey of each parameter to its number, counted from 1; the entry in params_ lies one lower.
  QHash<QString, int> paramIndex_;
  // One entry per SELECT being read, the innermost last, pointing at that SELECT's local flag, or
  // nullptr for an aggregate's argument.
  std::vector<bool*> aggregates_;
  QString orderBy_;
  int depth_ = 0;
};

}  // namespace

Translation Translate(const QString& jetSql, const Options& options) {
  // Each call builds a new parser, so no state passes from one statement to the next. Errors leave
  // as exceptions and no partial translation is returned.
  Parser p(jetSql, options);
  return p.Run();
}

}  // namespace vt::jetsql
