/*
 * Lists the racers, motors or boats that have a memo and deletes the memos of the selected rows.
 * Deleting means writing an empty memo, then passing the same empty text to this form's own Update
 * method, then telling the other windows. The Update methods thus serve both the command and
 * incoming notices, and ignore those for a view that is not showing. Mark notices change only the
 * icon of a row already listed.
 */
#include "marks/frmMemoList.h"

#include "common/basData.h"
#include "common/frmMsgBox.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/listview.h"

using namespace Qt::StringLiterals;

frmMemoList::frmMemoList()
    : MarkMemoListForm(u"frmMemoList"_s, u"メモ設定リスト"_s, u"cmdDelete", u"メモ削除", 13900) {}

void frmMemoList::ShowForm() {
  Show<frmMemoList>(u"frmMemoList"_s, [] { return new frmMemoList; });
}

void frmMemoList::SetListColumns() {
  AddItemColumns();
  // Both views have the same number of columns, so the memo is sub-item 3 and the date sub-item 4
  // in each, as ShowMemo expects.
  List().AddColumn(u"メモ"_s, ViewMode() == 0 ? 8000 : 7700, vt::lvwColumnLeft, u"100"_s);
  List().AddColumn(u"設定日"_s, 1100, vt::lvwColumnCenter, u"10"_s);
}

std::vector<marklists::ListRow> frmMemoList::ReadRows() {
  if (ViewMode() == 0) return marklists::MemoRacerRows(basData::RaceDatabase);
  return marklists::MemoMBRows(basData::RaceDatabase, ViewMode());
}

// ---------------------------------------------------------------- deleting memos

void frmMemoList::cmdCommand_Click() {
  // Only an answer of 1 goes on; any other leaves the memos alone.
  if (frmMsgBox::ShowForm(u"選択されている項目のメモを削除しますか？"_s, 49) != 1) return;
  RunListCommand([&] {
    if (ViewMode() == 0) {
      DeleteMemoRacer();
    } else {
      DeleteMemoMB();
    }
  });
}

void frmMemoList::DeleteMemoRacer() {
  // A row may leave the list as its memo is deleted, so the work runs upwards from the last to
  // keep the remaining indexes valid.
  for (int i : SelectedRowsLastToFirst()) {
    const int id = marklists::SenshuIDOfKey(List().ItemKey(i));
    markmemo::WriteRacerMemo(basData::RaceDatabase, id, QString(), vt::Today());
    UpdateMemoRacer(id, QString());
    ChildNotices::SendMemoListRacer(id);
  }
}

void frmMemoList::DeleteMemoMB() {
  const qint32 kind = ViewMode();
  for (int i : SelectedRowsLastToFirst()) {
    // The key is taken from the row before the update below, which may remove that row.
    const markmemo::MBKey key = marklists::MBKeyOf(List().ItemKey(i), kind);
    markmemo::WriteMBMemo(basData::RaceDatabase, key, QString(), vt::Today());
    UpdateMemoMB(kind, key.Jyo, key.Number, key.UseStart, QString());
    ChildNotices::SendMemoListMB(kind, key.Jyo, key.Number, key.UseStart);
  }
}

// ---------------------------------------------------------------- notices

void frmMemoList::UpdateMemoRacer(int intSenshuID, const QString& strMemo) {
  if (ViewMode() != 0) return;
  // An empty memo marks the row for removal; otherwise the row is changed in place or built from
  // the database, which must therefore hold the new memo already.
  FollowNotice(
      marklists::RacerKey(intSenshuID), strMemo.isEmpty(), [&](int i) { ShowMemo(i, strMemo); },
      [&] { return marklists::MemoRacerRow(basData::RaceDatabase, intSenshuID); });
}

void frmMemoList::UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                               const QString& strMemo) {
  if (ViewMode() != lngMBCode) return;
  FollowNotice(
      marklists::MBKeyText(intJyo, datChange, intNumber), strMemo.isEmpty(),
      [&](int i) { ShowMemo(i, strMemo); },
      [&] {
        return marklists::MemoMBRow(basData::RaceDatabase, {static_cast<qint16>(intJyo), lngMBCode, datChange,
                                                            static_cast<qint16>(intNumber)});
      });
}

void frmMemoList::ShowMemo(int intRow, const QString& strMemo) {
  List().SetSubItem(intRow, 3, strMemo);
  // Shows today's date without reading it back; the delete commands write the same day to the
  // database.
  List().SetSubItem(intRow, 4, marklists::TodayText());
}

void frmMemoList::UpdateMarkRacer(int intSenshuID, int intMark) {
  if (ViewMode() != 0) return;
  // FindItem gives 0 for a racer not in the list, and then nothing is done: a mark alone does not
  // bring a row into the memo list.
  if (const int i = List().FindItem(marklists::RacerKey(intSenshuID))) {
    // An odd icon number means a woman; this has to be read before the icon is replaced.
    const bool woman = List().ItemIcon(i) % 2 == 1;
    List().SetItemIcon(i, basData::GetMarkIconIndex(intMark, woman ? 2 : 1));
  }
}

void frmMemoList::UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) {
  if (ViewMode() != lngMBCode) return;
  // Mark 0 gives icon 30 and mark 12 icon 42, the same numbering as in the mark list.
  if (const int i = List().FindItem(marklists::MBKeyText(intJyo, datChange, intNumber)))
    List().SetItemIcon(i, 30 + intMark);
}
