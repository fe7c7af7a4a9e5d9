// The meeting reader: the meetings of a month into `Ｔ開催情報`, the month's
// import status into `Ｔ登録開催情報`.

#include "app/common/basData.h"
#include "data/basImport.h"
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

}  // namespace

void ImportKaisaiFile(vt::Database& db, const QString& strFileName, ImportHost& host) {
  host.SetCurrentText(1, u"[ 開催情報 ]  "_s + host.CurrentFileName());
  const vtx::KaisaiFile file = vtx::ReadKaisaiFile(vtx::LoadRecordFile(strFileName));
  const std::vector<vt::Variant> month = {file.header.年, file.header.月};
  const QStringList monthColumns = {u"年"_s, u"月"_s};
  const std::vector<std::pair<QString, vt::Variant>> version = {{u"版"_s, file.header.版}};
  SetImportStatus(db, u"Ｔ登録開催情報"_s, month, monthColumns, 2, version);
  InTransaction(db, [&] {
    {
      vt::Recordset rs = db.OpenRecordset(u"Ｔ開催情報"_s);
      rs.SetIndex(u"主キー"_s);
      const RecordColumns<vtx::KaisaiRecord> refreshed(rs, WalkKaisaiRefreshed);
      const RecordColumns<vtx::KaisaiRecord> length(rs, WalkKaisaiLength);
      int n = 0;
      for (const vtx::KaisaiRecord& r : file.records) {
        ++n;
        const double lastDay = r.初日.serial + r.期間 - 1;
        host.ShowImportProgress(2,
                                basData::GetJyoName(r.場コード) + u' ' +
                                    vt::FormatDate(r.初日.serial, u"yyyy/mm/dd"_s) + u"～"_s +
                                    vt::FormatDate(lastDay, u"yyyy/mm/dd"_s),
                                n, file.header.RecordCount);
        if (n % 6 == 1) PollCancel(host);
        rs.Seek(u"=", {r.開催ＩＤ});
        if (rs.NoMatch()) {
          rs.AddNew();
          rs.Fields(u"開催ＩＤ"_s) = r.開催ＩＤ;
        } else {
          rs.Edit();
        }
        refreshed.Assign(rs, r, WalkKaisaiRefreshed);
        if (rs.Fields(u"日数"_s).Value().isNull()) length.Assign(rs, r, WalkKaisaiLength);
        rs.Update();
      }
      rs.Close();
    }
    SetImportStatus(db, u"Ｔ登録開催情報"_s, month, monthColumns, 1, version);
  });
  host.DeleteAfterImport();
}

}  // namespace basImport
