// The racer and rookie readers: profiles into `Ｔ選手情報`, term statistics
// into `Ｔ期別成績`, the term's import status into `Ｔ登録選手情報`.

#include "data/basImport.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace basImport {

namespace {

constexpr quint8 kRookieClass = 4;  // B2: every rookie

// The racer row's data period (KiCode), or -1 when it has none.
int StoredKi(const vt::Recordset& rs) {
  const vt::Variant year = rs.Fields(u"更新年"_s).Value();
  const vt::Variant ki = rs.Fields(u"更新期"_s).Value();
  if (year.isNull() || ki.isNull()) return -1;
  return year.toInt() * 10 + ki.toInt();
}

template <class R>
int RecordKi(const R& r) {
  return r.更新年 * 10 + r.更新期;
}

auto WalkRookie = [](auto& r, auto&& f) { vtx::ShinjinRecord::ForEachField(r, f); };
auto WalkRacerProfile = [](auto& r, auto&& f) { vtx::SenshuRecord::ForEachProfileField(r, f); };
auto WalkRacerTerm = [](auto& r, auto&& f) { vtx::SenshuRecord::ForEachTermField(r, f); };

// The open record sets of one reader.
struct SenshuTables {
  explicit SenshuTables(vt::Database& db)
      : senshu(db.OpenRecordset(u"Ｔ選手情報"_s)), kibetu(db.OpenRecordset(u"Ｔ期別成績"_s)) {
    senshu.SetIndex(u"主キー"_s);
    kibetu.SetIndex(u"主キー"_s);
  }
  ~SenshuTables() {
    senshu.Close();
    kibetu.Close();
  }
  SenshuTables(const SenshuTables&) = delete;
  SenshuTables& operator=(const SenshuTables&) = delete;

  vt::Recordset senshu;
  vt::Recordset kibetu;
};

// Positions `rs` on the racer's row for writing: AddNew for a new racer,
// Edit for a row the record may overwrite. False when the row stays.
template <class KeepRow>
bool BeginRacerRow(vt::Recordset& rs, qint16 id, KeepRow keep) {
  rs.Seek(u"=", {id});
  if (rs.NoMatch()) {
    rs.AddNew();
    rs.Fields(u"登録番号"_s) = id;
    return true;
  }
  if (keep()) return false;
  rs.Edit();
  return true;
}

QString RecordText(const vtx::ShinjinRecord& r) { return u"登録番号 "_s + QString::number(r.登録番号); }

}  // namespace

void ImportRookieFile(vt::Database& db, const QString& strFileName, ImportHost& host) {
  ImportRookieRecords(db, vtx::LoadRecordFile(strFileName), host);
}

void ImportRookieRecords(vt::Database& db, const QByteArray& bytes, ImportHost& host) {
  host.SetCurrentText(1, u"[ 新人情報 ]  "_s + host.CurrentFileName());
  const vtx::ShinjinFile file = vtx::ReadShinjinFile(bytes);
  InTransaction(db, [&] {
    SenshuTables t(db);
    const RecordColumns<vtx::ShinjinRecord> columns(t.senshu, WalkRookie);
    ForEachRecord(file.records, file.header.RecordCount, host, 6, RecordText,
                  [&](const vtx::ShinjinRecord& r) {
                    // A rookie record leaves a row of a later data period alone, and a row
                    // of its own period that a racer file filled (that term's statistics
                    // are there): the racer file knows more of the racer.
                    const bool write = BeginRacerRow(t.senshu, r.登録番号, [&] {
                      const int stored = StoredKi(t.senshu);
                      if (stored > RecordKi(r)) return true;
                      if (stored < RecordKi(r)) return false;
                      t.kibetu.Seek(u"=", {r.更新年, r.更新期, r.登録番号});
                      return !t.kibetu.NoMatch();
                    });
                    if (!write) return;
                    columns.Assign(t.senshu, r);
                    t.senshu.Fields(u"最新級コード"_s) = kRookieClass;
                    t.senshu.Update();
                  });
  });
}

void ImportSenshuFile(vt::Database& db, const QString& strFileName, ImportHost& host) {
  ImportSenshuRecords(db, vtx::LoadRecordFile(strFileName), host);
}

void ImportSenshuRecords(vt::Database& db, const QByteArray& bytes, ImportHost& host) {
  host.SetCurrentText(1, u"[ 選手情報 ]  "_s + host.CurrentFileName());
  const vtx::SenshuFile file = vtx::ReadSenshuFile(bytes);
  const vtx::SenshuHeader& h = file.header;
  ImportWithStatus(db, host, u"Ｔ登録選手情報"_s, {h.年, h.期}, {u"年"_s, u"期"_s}, {{u"版"_s, h.版}}, [&] {
    SenshuTables t(db);
    const RecordColumns<vtx::SenshuRecord> profile(t.senshu, WalkRacerProfile);
    const RecordColumns<vtx::SenshuRecord> stats(t.kibetu, WalkRacerTerm);
    ForEachRecord(file.records, h.RecordCount, host, 21, RecordText, [&](const vtx::SenshuRecord& r) {
      if (BeginRacerRow(t.senshu, r.登録番号, [&] { return StoredKi(t.senshu) > RecordKi(r); })) {
        profile.Assign(t.senshu, r);
        t.senshu.Fields(u"最新級コード"_s) = r.級コード;
        t.senshu.Update();
      }
      // The term statistics are written also when the profile stays.
      t.kibetu.Seek(u"=", {h.年, h.期, r.登録番号});
      if (t.kibetu.NoMatch()) {
        t.kibetu.AddNew();
        t.kibetu.Fields(u"年"_s) = h.年;
        t.kibetu.Fields(u"期"_s) = h.期;
        t.kibetu.Fields(u"登録番号"_s) = r.登録番号;
      } else {
        t.kibetu.Edit();
      }
      stats.Assign(t.kibetu, r);
      t.kibetu.Update();
    });
  });
}

}  // namespace basImport
