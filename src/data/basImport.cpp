/*
 * Shared routines that the record-file readers call around their row writing. SetImportStatus
 * takes a file's status row from 2 to 1, and CheckSenshuKi later looks for that 1 on the racer
 * term that GetKiFromDate works out for a race day. LoadKaisaiInfo copies a meeting row into a
 * record and carries what the race day reveals back into the row, while SetCalcDataSenshu turns
 * six entrant records into indicator values.
 */
#include "data/basImport.h"

#include "data/downloadfiles.h"
#include "platform/dayserial.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace basImport {

namespace {

vt::Nullable<qint32> Nullable32(const vt::Nullable<qint64>& v) {
  if (v.isNull()) return vt::null;
  return static_cast<qint32>(v.value());
}
vt::Nullable<qint32> NullByte(quint8 v) { return Nullable32(ToNullNumber(v, kNullByte)); }
vt::Nullable<qint32> NullInteger(qint16 v) { return Nullable32(ToNullNumber(v, kNullInteger)); }

}  // namespace

void PollCancel(ImportHost& host) {
  if (host.ProcessEventsAndCheckCancel()) {
    vt::Raise(vt::ErrCancel, u"ファイルのインポート処理が中止されました。"_s + u"\r\n"_s +
                                 u"完了するには再実行してください。"_s);
  }
}

void GetKiFromDate(double datDate, int& intYear, int& intKi) {
  const int year = vt::Year(datDate);
  // The comparison is strict, so 1 July itself belongs to the new term: 30 June 2024 gives 2023
  // and 2, 1 July 2024 gives 2024 and 1.
  if (datDate < vt::ToSerial(year, 7, 1)) {
    intYear = year - 1;
    intKi = 2;
  } else {
    intYear = year;
    intKi = 1;
  }
}

QString SenshuKiMissingMessage(int intYear, int intKi) {
  return u'\'' + basDownload::KiText(intYear, intKi) + u"' の選手情報が見つかりません。選手情報ファイルを"_s +
         u"\r\n"_s + u"先にインポートしてから、レース情報ファイルをインポートしてください。"_s;
}

void SetImportStatus(vt::Database& db, const QString& strTable, const std::vector<vt::Variant>& key,
                     const QStringList& keyColumns, qint32 lngCheckCode,
                     const std::vector<std::pair<QString, vt::Variant>>& values) {
  vt::Recordset rs = db.OpenRecordset(strTable);
  rs.SetIndex(u"主キー"_s);
  // Seek takes the values in the order of the index's columns, so key must follow that order and
  // keyColumns must name the same columns in step with it.
  rs.Seek(u"=", key);
  if (rs.NoMatch()) {
    rs.AddNew();
    for (qsizetype i = 0; i < keyColumns.size(); ++i) rs.Fields(keyColumns[i]) = key.at(i);
  } else {
    rs.Edit();
  }
  rs.Fields(u"チェックコード"_s) = lngCheckCode;
  for (const auto& [column, value] : values) rs.Fields(column) = value;
  rs.Update();
  rs.Close();
}

void CheckSenshuKi(vt::Database& db, double datDate) {
  int year = 0, ki = 0;
  GetKiFromDate(datDate, year, ki);
  vt::Recordset rs = db.OpenRecordset(u"Ｔ登録選手情報"_s);
  rs.SetIndex(u"主キー"_s);
  rs.Seek(u"=", {year, ki});
  // The field is read only after a match, as there is no current row otherwise. A status of 2, an
  // import begun but not finished, is refused just like a missing row.
  const bool done = !rs.NoMatch() && rs.Fields(u"チェックコード"_s).Value().toNullableInt() == 1;
  rs.Close();
  if (!done) vt::Raise(vt::ErrFailure, SenshuKiMissingMessage(year, ki));
}

bool LoadKaisaiInfo(vt::Recordset& rsKaisai, const vtx::KaisaibiRecord& day, double datDate,
                    vtx::KaisaiRecord& info) {
  // The caller must have set the index beforehand. The row found here stays current for the reads
  // and the edit below.
  rsKaisai.Seek(u"=", {day.開催ＩＤ});
  if (rsKaisai.NoMatch()) {
    vt::Raise(vt::ErrFailure, u'\'' + vt::FormatDate(datDate, u"yyyy年mm月"_s) + u"' "_s +
                                  u"の開催データが見つかりません。開催情報ファイルを先に"_s + u"\r\n"_s +
                                  u"インポートしてから、レース情報ファイルをインポートしてください。"_s);
  }
  auto field = [&](const char16_t* name) { return rsKaisai.Fields(QString::fromUtf16(name)).Value(); };
  info.開催ＩＤ = day.開催ＩＤ;
  info.場コード = static_cast<quint8>(field(u"場コード").toInt());
  info.初日 = {field(u"初日").toDateSerial()};
  info.日数 = field(u"日数").toDouble();
  info.期間 = static_cast<quint8>(field(u"期間").toInt());
  info.グレードコード = static_cast<quint8>(field(u"グレードコード").toInt());
  info.分類コード = static_cast<quint8>(field(u"分類コード").toInt());
  info.女子限定 = field(u"女子限定").toBool();
  info.準優制 = field(u"準優制").toBool();
  info.Ｓ展示ルール = static_cast<quint8>(field(u"Ｓ展示ルール").toInt());
  info.開催名 = field(u"開催名").toString();

  bool write = false;
  if (day.日次種別コード == 1) {
    info.日数 = day.日次;
    write = true;
  } else if (day.日次種別コード == 2) {
    info.準優制 = true;
    write = true;
  }
  // The last day covered is the first day plus the period minus one: from 1 May with 期間 4 that is
  // 4 May. A race on 6 May then gives 6 - 1 + 1 = 6. An earlier race day does not shorten the
  // period.
  if (info.初日.serial + info.期間 - 1 < datDate) {
    // A race day more than 255 days after the first day does not fit the
    // byte of the period: an overflow, as the byte column would raise.
    info.期間 = vt::CByte(vt::Variant(datDate - info.初日.serial + 1));
    write = true;
  }
  if (!write) return false;
  // The row is written only when a column takes another value (a Null one
  // included): a final or semi-final day imported again changes nothing.
  const auto differs = [&](const char16_t* name, double value) {
    // Read from the row afresh, because info already holds the new values by now and would compare
    // equal to itself.
    const vt::Variant v = field(name);
    return v.isNull() || v.toDouble() != value;
  };
  const auto differsBool = [&](const char16_t* name, bool value) {
    const vt::Variant v = field(name);
    return v.isNull() || v.toBool() != value;
  };
  // 日数 is compared only on a last day. On other days info may hold 0 for a Null column, which
  // would pass for a change.
  const bool changed = (day.日次種別コード == 1 && differs(u"日数", info.日数)) ||
                       differs(u"期間", info.期間) || differsBool(u"準優制", info.準優制);
  if (changed) {
    rsKaisai.Edit();
    if (day.日次種別コード == 1) rsKaisai.Fields(u"日数"_s) = info.日数;  // else as it was (also Null)
    rsKaisai.Fields(u"期間"_s) = info.期間;
    rsKaisai.Fields(u"準優制"_s) = info.準優制;
    rsKaisai.Update();
  }
  return changed;
}

bool IsKetsujo(const vtx::ShussoRecord& rec) {
  return rec.着順詳細 == 21 || rec.着順 == 16 || rec.着順 == 17;
}

void SetCalcDataSenshu(const std::array<vtx::ShussoRecord, 6>& entrants,
                       std::array<basCalcData::CalcDataSenshu, 6>& calc) {
  for (std::size_t b = 0; b < entrants.size(); ++b) {
    const vtx::ShussoRecord& e = entrants[b];
    // The missing code is tested on the raw value, before the offset comes off; a stored 16400
    // becomes 16.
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
    // At counts from 1 and the array from 0, so the order of the list above is the indicator
    // numbering; moving a line there gives its value to another indicator.
    for (int k = 1; k <= basCalcData::kIndicatorCount; ++k) calc[b].At(k).Value = values[k - 1];
    calc[b].Ketsujo = IsKetsujo(e);
  }
}

}  // namespace basImport
