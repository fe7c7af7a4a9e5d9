#pragma once
// For tests and benchmarks of the public-data import: the association's
// files written as the association publishes them (an LZH archive holding
// the text, or the text alone), a progress that shows nothing, and the
// whole contents of a race database's tables as text for comparing two
// imports.

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/dbengine.h"
#include "pubdata/publicfiles.h"
#include "pubdata/publicimport.h"
#include "support/publiccalendar.h"
#include "support/publictexts.h"

namespace vtgen {

enum class PublicForm { Archive, Text };

// The file of a day's program or results, or of a term's handbook, in
// `folder`: "b260806.lzh" holding "B260806.TXT", or "B260806.TXT" alone;
// "fan1904.lzh" holding "fan1904.txt". The path written.
QString WritePublicProgram(const QString& folder, const pubdata::ProgramFile& file,
                           PublicForm form = PublicForm::Archive, const PublicTextStyle& style = {});
QString WritePublicResults(const QString& folder, const pubdata::ResultFile& file,
                           PublicForm form = PublicForm::Archive, const PublicTextStyle& style = {});
// The handbook of the program's term (year, term) under the association's
// name: term 1 of Y is "fanYY04", term 2 of Y "fanYY10".
QString WritePublicHandbook(const QString& folder, int intYear, int intKi, const pubdata::HandbookFile& file,
                            PublicForm form = PublicForm::Archive);

// The handbooks of every term in force on the calendar's days, written into
// `folder` as archives; their paths.
QStringList WritePublicHandbooks(const QString& folder, const PublicCalendar& calendar);

// A small calendar for the import's tests: eight days from 2024-06-27 (across
// the change of the term in force on 1 July), 140 racers at two venues; and
// its days on which some venue races.
const PublicCalendar& SmallPublicCalendar();
const std::vector<PublicDay>& SmallPublicDays();

// An import's progress that shows nothing; it asks to stop at its
// `cancelAt`-th step (0: never).
class SilentPublicProgress : public pubdata::ImportProgress {
 public:
  explicit SilentPublicProgress(int cancelAt = 0) : cancelAt_(cancelAt) {}
  void ShowProgress(const QString& strText, int intDone, int intTotal) override;
  bool CancelRequested() override { return cancelAt_ > 0 && steps >= cancelAt_; }
  int steps = 0;
  QStringList texts;

 private:
  int cancelAt_;
};

// Every row of the race tables and of the import's records, table after
// table, in a fixed order.
QString RaceDatabaseContents(vt::Database& db);

}  // namespace vtgen
