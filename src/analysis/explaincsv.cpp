/*
 * Writes the model's explanation of a predicted race as comma-separated text, one line for each
 * boat that starts. The caller prints the header once, then passes races one by one. Header and
 * rows are built separately, so both must keep the same order: eight fixed fields, then the themes
 * by index.
 */
#include "analysis/explaincsv.h"

#include <QStringList>

#include "analysis/yosorun.h"
#include "common/basData.h"
#include "common/basFunction.h"
#include "platform/textfilewriter.h"
#include "platform/vbformat.h"
#include "prediction/learn/explain.h"

using namespace Qt::StringLiterals;

namespace account {

namespace {

// Fixed notation: 0.25 becomes 0.2500. QString::number ignores the system locale, so the decimal
// mark cannot turn into a comma and split a field.
QString Number(double v) { return QString::number(v, 'f', 4); }

}  // namespace

void WriteExplainHeader(vt::TextFileWriter& file) {
  QStringList fields{u"レースID"_s, u"日付"_s, u"場"_s,   u"レース"_s,
                     u"艇番"_s,     u"予想"_s, u"確率"_s, u"基準"_s};
  for (int k = 0; k < learnexplain::kThemeCount; ++k) fields << learnexplain::ThemeCaption(k);
  file.Print(fields.join(u','));
}

void WriteExplainRace(vt::TextFileWriter& file, const yosorun::YosoRace& race) {
  if (!race.Explanation) return;
  // The model that predicted the race: the second once it explains it.
  const bool tenji = race.Explanation->tenji.known;
  const learnexplain::Explanation& e = tenji ? race.Explanation->tenji : race.Explanation->pre;
  // An explanation can be attached while the chosen model's part is still unknown; such a race
  // adds no line.
  if (!e.known) return;
  const qint32 id = race.lngRaceID;
  for (size_t b = 0; b < 6; ++b) {
    const learnexplain::BoatExplanation& boat = e.boats[b];
    if (!boat.starter) continue;
    QStringList fields{QString::number(id),
                       vt::FormatDate(basFunction::RaceIDDate(id), u"yyyy/mm/dd"_s),
                       basData::GetJyoName(basFunction::RaceIDJyo(id)),
                       QString::number(basFunction::RaceIDRace(id)),
                       QString::number(b + 1),
                       tenji ? u"展示後"_s : u"展示前"_s,
                       Number(boat.chance),
                       Number(boat.base)};
    for (double t : boat.themes) fields << Number(t);
    file.Print(fields.join(u','));
  }
}

}  // namespace account
