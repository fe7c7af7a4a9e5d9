#pragma once
// The back-test's explanations as CSV (code page 932, through
// vt::TextFileWriter like the views' exports): one line per starter of each
// race the learned model predicted, with what each theme moved its score to
// win (learn/explain.h) by the model that predicted the race.
//
//   vt::TextFileWriter file(path);
//   account::WriteExplainHeader(file);
//   ... for every tested race (yosorun.h, RunSpec::blnExplain):
//   account::WriteExplainRace(file, race);
//   file.Close();
//
// Columns: レースID, 日付 (yyyy/mm/dd), 場, レース, 艇番, 予想 (展示前 or
// 展示後: the model used), 確率 (its chance of winning), 基準 (the score
// the themes move from), then the five themes; numbers to four decimals.

namespace vt {
class TextFileWriter;
}
namespace yosorun {
struct YosoRace;
}

namespace account {

void WriteExplainHeader(vt::TextFileWriter& file);
// Nothing for a race without an explanation.
void WriteExplainRace(vt::TextFileWriter& file, const yosorun::YosoRace& race);

}  // namespace account
