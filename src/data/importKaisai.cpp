// The meeting reader: the meetings of a month into `Ｔ開催情報`, the month's
// import status into `Ｔ登録開催情報`.

#include "common/basData.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "platform/dateformats.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace basImport {

namespace {

// The columns every schedule import refreshes; 日数, 期間 and 準優制 are the
// meeting's length, which the race import keeps up to date once set.
bool IsLengthColumn(QStringView name) { return name == u"日数" || name == u"期間" || name == u"準優制"; }

auto WalkKaisaiRefreshed = [](auto& r, auto&& f) {
  vtx::KaisaiRecord::ForEachField(r, [&](const vtx::FieldInfo& info, auto& m) {
    if (!IsLengthColumn(info.name)) f(info, m);
  });
};
auto WalkKaisaiLength = [](auto& r, auto&& f) {
  vtx::KaisaiRecord::ForEachField(r, [&](const vtx::FieldInfo& info, auto& m) {
    if (IsLengthColumn(info.name)) f(info, m);
  });
};

// The progress text of a meeting: venue, first and last day.
QString RecordText(const vtx::KaisaiRecord& r) {
  return basData::GetJyoName(r.場コード) + u' ' + vt::FormatDate(r.初日.serial, vt::kDayFormat) + u"～"_s +
         vt::FormatDate(r.初日.serial + r.期間 - 1, vt::kDayFormat);
}

}  // namespace

void ImportKaisaiFile(vt::Database& db, const QString& strFileName, ImportHost& host) {
  ImportKaisaiRecords(db, vtx::LoadRecordFile(strFileName), host);
}

void ImportKaisaiRecords(vt::Database& db, const QByteArray& bytes, ImportHost& host) {
  host.SetCurrentText(1, u"[ 開催情報 ]  "_s + host.CurrentFileName());
  const vtx::KaisaiFile file = vtx::ReadKaisaiFile(bytes);
  const vtx::KaisaiHeader& h = file.header;
  ImportWithStatus(db, host, u"Ｔ登録開催情報"_s, {h.年, h.月}, {u"年"_s, u"月"_s}, {{u"版"_s, h.版}}, [&] {
    vt::Recordset rs = db.OpenRecordset(u"Ｔ開催情報"_s);
    rs.SetIndex(u"主キー"_s);
    const RecordColumns<vtx::KaisaiRecord> refreshed(rs, WalkKaisaiRefreshed);
    const RecordColumns<vtx::KaisaiRecord> length(rs, WalkKaisaiLength);
    std::vector<qint64> written;
    ForEachRecord(file.records, h.RecordCount, host, 6, RecordText, [&](const vtx::KaisaiRecord& r) {
      rs.Seek(u"=", {r.開催ＩＤ});
      if (rs.NoMatch()) {
        rs.AddNew();
        rs.Fields(u"開催ＩＤ"_s) = r.開催ＩＤ;
      } else {
        rs.Edit();
      }
      refreshed.Assign(rs, r);
      if (rs.Fields(u"日数"_s).Value().isNull()) length.Assign(rs, r);
      rs.Update();
      written.push_back(r.開催ＩＤ);
    });
    rs.Close();
    // The analyses kept under race conditions read the meetings' columns on
    // each of their days.
    racertotals::ForgetMeetings(db, written);
  });
}

}  // namespace basImport
