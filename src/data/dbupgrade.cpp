/*
 * Brings a database to the current layout in steps chosen by its stored version, and adds indexes
 * it lacks. Upgrade builds one Steps object and runs each needed step in a separate transaction,
 * with WriteVersion as the last, so the stored version changes only after the steps have been
 * committed. Since a broken-off upgrade starts again from the old version, a step must tolerate
 * its own earlier, committed work. AddMissingIndexes is independent of the version and compares
 * the stored tables with raceschema.
 */
#include "data/dbupgrade.h"

#include <algorithm>

#include "data/raceschema.h"
#include "platform/jetsql.h"

namespace dbupgrade {

namespace {

const QString kUserVersion = QStringLiteral("UserVersion");

class Steps {
 public:
  Steps(vt::Database& db, const ProgressFn& progress) : db_(db), progress_(progress) {}

  // Runs `fn` in a transaction; a failure rolls it back and is raised.
  template <class Fn>
  void InTransaction(Fn&& fn) {
    // Begun outside the try block: if this call fails, no transaction is open and there is nothing
    // to roll back. A failing commit does reach the rollback.
    db_.BeginTrans();
    try {
      fn();
      db_.CommitTrans();
    } catch (...) {
      db_.Rollback();
      throw;
    }
  }

  // Race grade and women-only flag of the races up to 2012-12-10.
  void Step21() {
    const QString race = QStringLiteral("Ｔレース");
    AddField(race, QStringLiteral("Ｒグレードコード"), vt::DbType::Byte);
    Show(1, 4);
    // A race has no meeting number here, so its meeting is found through the race day with the
    // same venue and date.
    db_.Execute(
        QStringLiteral("UPDATE Ｔレース INNER JOIN (Ｔ開催日 INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = "
                       "Ｔ開催情報.開催ＩＤ) ON (Ｔレース.場コード = Ｔ開催日.場コード) AND (Ｔレース.日付 = "
                       "Ｔ開催日.日付) SET Ｔレース.Ｒグレードコード = Ｔ開催情報.グレードコード "
                       "WHERE (Ｔレース.日付 <= #12/10/2012#);"));
    AddField(race, QStringLiteral("Ｒ女子限定"), vt::DbType::Boolean);
    Show(2, 4);
    const QString count = QStringLiteral("女子出走数");
    // A table of this name can only be the step's own, left behind.
    if (db_.HasTable(count)) db_.DeleteTable(count);
    // Count skips Null, so only entrants with 性別コード 2 are counted. A race with four of them gets 4
    // and is set to False below; only exactly 6 gives True.
    db_.Execute(
        QStringLiteral("SELECT レースＩＤ, Count(IIf(性別コード = 2, 1, Null)) AS 出走数 INTO 女子出走数 "
                       "FROM Ｔ出走選手 GROUP BY レースＩＤ;"));
    Show(3, 4);
    db_.Execute(
        QStringLiteral("UPDATE Ｔレース INNER JOIN 女子出走数 ON Ｔレース.レースＩＤ = 女子出走数.レースＩＤ "
                       "SET Ｒ女子限定 = IIf(出走数 = 6, True, False) WHERE (日付 <= #12/10/2012#);"));
    Show(4, 4);
    db_.DeleteTable(count);
  }

  // Propeller codes of meetings from 2013-11-01 on, and the carrier-body
  // field.
  void Step22() {
    Show(1, 3);
    // Switch takes the first pair whose condition holds: 4 becomes 0, 7 becomes 2, and the closing
    // True pair keeps any other code, which would otherwise become Null.
    db_.Execute(QStringLiteral(
        "UPDATE ((Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ) INNER JOIN "
        "Ｔ開催日 ON (Ｔレース.場コード = Ｔ開催日.場コード) AND (Ｔレース.日付 = Ｔ開催日.日付)) INNER JOIN "
        "Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ "
        "SET Ｔ出走選手.プロペラ = Switch([プロペラ] = 4, 0 ,[プロペラ] = 7, 2, True, [プロペラ]) "
        "WHERE (Ｔ開催情報.初日 >= #11/1/2013#);"));
    const QString field = QStringLiteral("キャリアボデー");
    // AddField makes the same test; it is made here too so that the stage is shown only when a
    // field is really added.
    if (!db_.HasField(QStringLiteral("Ｔ出走選手"), field)) {
      Show(2, 3);
      AddField(QStringLiteral("Ｔ出走選手"), field, vt::DbType::Byte);
    }
    if (!db_.HasField(QStringLiteral("Ｔ入力参照"), field)) {
      Show(3, 3);
      AddField(QStringLiteral("Ｔ入力参照"), field, vt::DbType::Byte);
    }
  }

  // Import status with data versions.
  void Step23() {
    Show(1, 4);
    const QString days = QStringLiteral("Ｔ登録レース情報");
    AddField(days, QStringLiteral("版"), vt::DbType::Byte);
    AddField(days, QStringLiteral("番組表内容"), vt::DbType::Byte);
    AddField(days, QStringLiteral("競走成績内容"), vt::DbType::Byte);
    AddField(QStringLiteral("Ｔ登録開催情報"), QStringLiteral("版"), vt::DbType::Byte);
    AddField(QStringLiteral("Ｔ登録選手情報"), QStringLiteral("版"), vt::DbType::Byte);
    // An old code 3 becomes cards 2, results 0 and code 1; an old code 2 becomes 1, 1 and 2. The
    // test for an empty 版 matters on a second run: the new code 1 of a former 3 would be read as
    // an old 1 and its results set to 2.
    Show(2, 4);
    // The three expressions read the old チェックコード, which is set last.
    db_.Execute(QStringLiteral(
        "UPDATE Ｔ登録レース情報 SET 版 = 9, "
        "番組表内容 = Switch(チェックコード = 1, 2, チェックコード = 2, 1, チェックコード = 3, 2), "
        "競走成績内容 = Switch(チェックコード = 1, 2, チェックコード = 2, 1, チェックコード = 3, 0), "
        "チェックコード = Switch(チェックコード = 1, 1, チェックコード = 2, 2, チェックコード = 3, 1) "
        "WHERE (チェックコード >= 1) AND (版 Is Null);"));
    Show(3, 4);
    db_.Execute(
        QStringLiteral("UPDATE Ｔ登録開催情報 SET 版 = 9 WHERE (チェックコード >= 1) AND (版 Is Null);"));
    Show(4, 4);
    db_.Execute(
        QStringLiteral("UPDATE Ｔ登録選手情報 SET 版 = 9 WHERE (チェックコード >= 1) AND (版 Is Null);"));
  }

  void WriteVersion() {
    if (db_.HasProperty(kUserVersion)) {
      db_.SetProperty(kUserVersion, CurrentVersion());
    } else {
      db_.CreateProperty(kUserVersion, vt::DbType::Single, CurrentVersion());
    }
    raceschema::WriteCompactRaceCount(db_, 0);
  }

 private:
  // Appends the field when the table has none of that name.
  void AddField(const QString& strTable, const QString& strField, vt::DbType type) {
    // The field can be there already when this step was committed but a later one failed, since
    // the next upgrade runs this step again.
    if (db_.HasField(strTable, strField)) return;
    vt::FieldDef f;
    f.name = strField;
    f.type = type;
    db_.AppendField(strTable, f);
  }
  void Show(int intStage, int intStages) {
    if (progress_) progress_(intStage, intStages);
  }

  vt::Database& db_;
  // Only a reference: the caller's function must outlive this object, which holds because Upgrade
  // keeps the object within its own call.
  const ProgressFn& progress_;
};

}  // namespace

float CurrentVersion() { return raceschema::kUserVersion; }

float StoredVersion(const vt::Database& db) {
  if (!db.HasProperty(kUserVersion)) return 0;
  // Narrowed to float before comparing, because 2.3 as a float is about 2.29999995 and would not
  // equal 2.3 as a double.
  return static_cast<float>(db.Property(kUserVersion).toDouble());
}

bool NeedsUpgrade(const vt::Database& db) { return StoredVersion(db) != CurrentVersion(); }

void Upgrade(vt::Database& db, float sngVersion, const ProgressFn& progress) {
  Steps steps(db, progress);
  // The tests are separate, not alternatives: version 0 runs all three steps, while 2.1 skips this
  // one and runs the next two.
  if (sngVersion < 2.1f) steps.InTransaction([&] { steps.Step21(); });
  if (sngVersion < 2.2f) steps.InTransaction([&] { steps.Step22(); });
  if (sngVersion < 2.3f) steps.InTransaction([&] { steps.Step23(); });
  steps.InTransaction([&] { steps.WriteVersion(); });
}

void AddMissingIndexes(vt::Database& db) {
  bool inTrans = false;
  try {
    for (const vt::TableDef& t : raceschema::Tables()) {
      if (!db.HasTable(t.name)) continue;
      const vt::TableDef stored = db.TableDefs(t.name);
      for (const vt::IndexDef& ix : t.indexes) {
        if (ix.primary) continue;
        // Only the name is compared, so an index of the same name over other fields counts as
        // present.
        const bool exists =
            std::any_of(stored.indexes.begin(), stored.indexes.end(),
                        [&](const vt::IndexDef& s) { return vt::jetsql::SameName(s.name, ix.name); });
        if (exists) continue;
        // The transaction starts at the first missing index, and the flag tells the commit and the
        // rollback whether there is one to end.
        if (!inTrans) {
          db.BeginTrans();
          inTrans = true;
        }
        db.CreateIndex(t.name, ix);
      }
    }
    if (inTrans) db.CommitTrans();
  } catch (...) {
    if (inTrans) db.Rollback();
    throw;
  }
}

}  // namespace dbupgrade
