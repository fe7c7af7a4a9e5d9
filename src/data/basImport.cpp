#include "data/basImport.h"

#include "platform/dayserial.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace basImport {

namespace {

vt::Nullable<qint32> NullByte(quint8 v) { return ToNullVariant(v, kNullByte).toNullableInt(); }
vt::Nullable<qint32> NullInteger(qint16 v) { return ToNullVariant(v, kNullInteger).toNullableInt(); }

}  // namespace

void PollCancel(ImportHost& host) {
  if (host.ProcessEventsAndCheckCancel()) {
    vt::Raise(vt::ErrCancel, u"ファイルのインポート処理が中止されました。"_s + u"\r\n"_s +
                                 u"完了するには再実行してください。"_s);
  }
}

void GetKiFromDate(double datDate, int& intYear, int& intKi) {
  const int year = vt::Year(datDate);
  if (datDate < vt::ToSerial(year, 7, 1)) {
    intYear = year - 1;
    intKi = 2;
  } else {
    intYear = year;
    intKi = 1;
  }
}

QString SenshuKiMissingMessage(int intYear, int intKi) {
  const QString term =
      intKi == 1 ? QString::number(intYear) + u"年後期用"_s : QString::number(intYear + 1) + u"年前期用"_s;
  return u'\'' + term + u"' の選手情報が見つかりません。選手情報ファイルを"_s + u"\r\n"_s +
         u"先にインポートしてから、レース情報ファイルをインポートしてください。"_s;
}

bool IsKetsujo(const vtx::ShussoRecord& rec) {
  return rec.着順詳細 == 21 || rec.着順 == 16 || rec.着順 == 17;
}

void SetCalcDataSenshu(const std::array<vtx::ShussoRecord, 6>& entrants,
                       std::array<basCalcData::CalcDataSenshu, 6>& calc) {
  for (std::size_t b = 0; b < entrants.size(); ++b) {
    const vtx::ShussoRecord& e = entrants[b];
    const vt::Nullable<qint32> motorPoints = NullInteger(e.モーター評価ポイント) - 16384;
    const std::array<vt::Nullable<qint32>, basCalcData::kIndicatorCount> values = {
        NullInteger(e.勝率),
        NullByte(e.能力指数),
        NullInteger(e.一着率),
        NullInteger(e.二連率),
        NullInteger(e.三連率),
        NullInteger(e.回収率),
        NullByte(e.平均Ｓタイミング),
        NullInteger(e.平均Ｓ順位),
        NullInteger(e.予想コース勝率),
        NullInteger(e.Ｓ展示コース勝率),
        NullInteger(e.当地勝率),
        NullInteger(e.当地二連率),
        NullInteger(e.モーター勝率),
        NullInteger(e.モーター二連率),
        motorPoints,
        NullInteger(e.ボート勝率),
        NullInteger(e.ボート二連率),
        NullInteger(e.今節勝率),
        NullInteger(e.今節二連率),
        NullByte(e.今節平均Ｓタイミング),
        NullInteger(e.今節平均Ｓ順位),
        NullInteger(e.今節平均展示順位),
        NullInteger(e.展示タイム)};
    for (int k = 1; k <= basCalcData::kIndicatorCount; ++k) calc[b].At(k).Value = values[k - 1];
    calc[b].Ketsujo = IsKetsujo(e);
  }
}

}  // namespace basImport
