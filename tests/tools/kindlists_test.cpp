// The lists of bet kinds of the three command-line programs that take one
// (vantorel-import --odds-kinds, vantorel-today --kinds, vantorel-backtest
// --kinds), each run as a process: a list one of them takes, the others
// take; a list one refuses, the others refuse with the same reason. Each
// run ends at an unknown option put after the list, so that a list taken
// shows as that option's error and nothing is fetched or opened.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <ostream>

#include "support/toolprocess.h"

using namespace Qt::StringLiterals;

namespace {

struct Tool {
  const char* name;
  QString program;
  QStringList before;   // the arguments before the list's option
  QString option;       // the list's option
  QString unknownSaid;  // what the program says of the unknown option after the list
};

const std::vector<Tool>& Tools() {
  static const std::vector<Tool> tools = {
      {"vantorel-import",
       QStringLiteral(VT_VANTOREL_IMPORT),
       {u"--download-odds"_s, u"2024-05-01"_s, u"2024-05-02"_s},
       u"--odds-kinds"_s,
       u"unknown option --no-such-option"_s},
      {"vantorel-today",
       QStringLiteral(VT_VANTOREL_TODAY),
       {},
       u"--kinds"_s,
       u"unknown option '--no-such-option'"_s},
      {"vantorel-backtest",
       QStringLiteral(VT_VANTOREL_BACKTEST),
       {u"--db"_s, u"x.mdb"_s},
       u"--kinds"_s,
       u"unknown argument '--no-such-option'"_s},
  };
  return tools;
}

struct ListCase {
  const char* label;
  const char16_t* list;
  const char16_t* refusal;  // empty: taken
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }

class KindListToolTest : public testing::TestWithParam<ListCase> {};

TEST_P(KindListToolTest, EveryToolTakesOrRefusesTheListAlike) {
  const ListCase& c = GetParam();
  QTemporaryDir dir;
  for (const Tool& tool : Tools()) {
    SCOPED_TRACE(tool.name);
    const testsupport::ToolOutcome r = testsupport::RunTool(
        tool.program,
        tool.before + QStringList{tool.option, QString::fromUtf16(c.list), u"--no-such-option"_s}, dir.path(),
        60000);
    EXPECT_EQ(r.status, 2) << r.err.toStdString();
    const QString said = QString::fromLatin1(tool.name) + u": "_s;
    const QString refusal = QString::fromUtf16(c.refusal);
    if (refusal.isEmpty()) {
      EXPECT_TRUE(r.err.startsWith(said + tool.unknownSaid)) << r.err.toStdString();
    } else {
      EXPECT_TRUE(r.err.startsWith(said + tool.option + u": "_s + refusal)) << r.err.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, KindListToolTest,
    testing::Values(ListCase{"commas", u"3連単,単勝", u""},
                    ListCase{"the Japanese comma and full-width digits", u"３連単、単勝", u""},
                    ListCase{"a kind twice", u"3連単,3連単,複勝", u""},
                    ListCase{"an empty part", u"3連単,,単勝", u"an empty part in '3連単,,単勝'"},
                    ListCase{"a trailing Japanese comma", u"3連単、", u"an empty part in '3連単、'"},
                    ListCase{"an unknown kind", u"3連単、4連単", u"'4連単' is not a bet kind"}));

}  // namespace
