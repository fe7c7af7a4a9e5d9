/*
 * Lists the racers, motors or boats that carry a mark and sets one mark on all selected rows.
 * ViewMode 0 is the racer view; another value also serves as the motor or boat code given to the
 * queries and writes. A button click opens the mark menu, and the menu click handles the selected
 * rows one by one. For each, the database is written first, because the Update method that then
 * corrects this list may build its row from the database; the notice to other windows goes last.
 */
#include "marks/frmMarkList.h"

#include <QPushButton>

#include "common/basData.h"
#include "common/basFunctionDisplay.h"
#include "common/globals_db.h"
#include "common/imagelists.h"
#include "platform/dayserial.h"
#include "platform/listview.h"
#include "platform/popupmenu.h"

namespace {

using namespace Qt::StringLiterals;

// The column of 設定 (the mark letter), by view.
int MarkColumn(int intView) { return intView == 0 ? 5 : 4; }

}  // namespace

frmMarkList::frmMarkList()
    : MarkMemoListForm(u"frmMarkList"_s, u"マーク設定リスト"_s, u"cmdMark", u"設定変更", 8260) {
  pmuPopupMark_ = new vt::PopupMenu(cmdCommand_);
  pmuPopupMark_->setObjectName(u"pmuPopupMark"_s);
  // The index arithmetic of the two click handlers relies on an entry named "Mark" followed
  // directly by the entries for marks 0 to 12.
  basFunction::BuildMarkMenu(*pmuPopupMark_);
  connect(pmuPopupMark_, &vt::PopupMenu::Click, this, &frmMarkList::pmuPopupMark_Click);
}

void frmMarkList::ShowForm() {
  Show<frmMarkList>(u"frmMarkList"_s, [] { return new frmMarkList; });
}

void frmMarkList::SetListColumns() {
  AddItemColumns();
  // Only the racer view has this column, so 設定 and 設定日 are sub-items 4 and 5 there but 3 and 4 for
  // motors and boats. The Update methods write to these fixed positions.
  if (ViewMode() == 0) List().AddColumn(u"支部"_s, 630, vt::lvwColumnCenter, u"4"_s);
  List().AddColumn(u"設定"_s, 300, vt::lvwColumnCenter, u"4"_s);
  List().AddColumn(u"設定日"_s, 1100, vt::lvwColumnCenter, u"10"_s);
}

std::vector<marklists::ListRow> frmMarkList::ReadRows() {
  if (ViewMode() == 0) return marklists::MarkRacerRows(basData::RaceDatabase);
  return marklists::MarkMBRows(basData::RaceDatabase, ViewMode());
}

// ---------------------------------------------------------------- setting marks

void frmMarkList::cmdCommand_Click() {
  // The mark the selected rows share, else none.
  const int column = MarkColumn(ViewMode()) - 1;
  // -1 means that no row has been looked at yet; 0 cannot serve for that, as it is the value of a
  // row without a mark.
  int common = -1;
  bool same = true;
  for (int i : SelectedRowsLastToFirst()) {
    const QString letter = List().SubItem(i, column);
    // "A" is 1, so "C" gives 3; an empty cell gives 0.
    const int mark = letter.isEmpty() ? 0 : letter[0].unicode() - u'A' + 1;
    if (common == -1) {
      common = mark;
    } else if (mark != common) {
      same = false;
    }
  }
  if (common == -1) return;
  const int head = pmuPopupMark_->IndexOf(u"Mark"_s);
  // Mark 0 sits at head + 1 and mark 12 at head + 13. Every entry is set, so checks left from the
  // last opening go away, and a mixed selection shows none.
  for (int m = 0; m <= 12; ++m) pmuPopupMark_->SetChecked(head + 1 + m, same && m == common);
  pmuPopupMark_->Popup(head, cmdCommand_->mapToGlobal(QPoint(0, cmdCommand_->height())));
}

void frmMarkList::pmuPopupMark_Click(int index) {
  // Reverses the layout above: the entry at head + 4 gives mark 3. Clicks outside the thirteen
  // mark entries are ignored.
  const int mark = index - pmuPopupMark_->IndexOf(u"Mark"_s) - 1;
  if (mark < 0 || mark > 12) return;
  RunListCommand([&] {
    if (ViewMode() == 0) {
      SetMarkRacer(mark);
    } else {
      SetMarkMB(mark);
    }
  });
}

void frmMarkList::SetMarkRacer(int intMark) {
  // Mark 0 can take a row out of the list; going from the last row up keeps the remaining indexes
  // valid.
  for (int i : SelectedRowsLastToFirst()) {
    const int id = marklists::SenshuIDOfKey(List().ItemKey(i));
    markmemo::WriteRacerMark(basData::RaceDatabase, id, intMark, vt::Today());
    UpdateMarkRacer(id, intMark);
    ChildNotices::SendMarkListRacer(id, intMark);
  }
}

void frmMarkList::SetMarkMB(int intMark) {
  const qint32 kind = ViewMode();
  for (int i : SelectedRowsLastToFirst()) {
    const markmemo::MBKey key = marklists::MBKeyOf(List().ItemKey(i), kind);
    // A row deleted meanwhile is added again for a mark, so that the
    // database, the list and the other windows agree.
    markmemo::WriteMBMark(basData::RaceDatabase, key, intMark, vt::Today());
    UpdateMarkMB(kind, key.Jyo, key.Number, key.UseStart, intMark);
    ChildNotices::SendMarkListMB(kind, key.Jyo, key.Number, key.UseStart, intMark);
  }
}

// ---------------------------------------------------------------- notices

void frmMarkList::UpdateMarkRacer(int intSenshuID, int intMark) {
  if (ViewMode() != 0) return;
  FollowNotice(
      marklists::RacerKey(intSenshuID), intMark == 0,
      [&](int i) {
        // The sex is the one the row's icon shows: odd for a woman.
        const bool woman = List().ItemIcon(i) % 2 == 1;
        // The notice brings no sex, so it is taken from the old icon and carried into the new one.
        List().SetItemIcon(i, basData::GetMarkIconIndex(intMark, woman ? 2 : 1));
        List().SetSubItem(i, 4, basData::GetMarkLetter(intMark));
        List().SetSubItem(i, 5, marklists::TodayText());
      },
      [&] { return marklists::MarkRacerRow(basData::RaceDatabase, intSenshuID); });
}

void frmMarkList::UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) {
  if (ViewMode() != lngMBCode) return;
  FollowNotice(
      marklists::MBKeyText(intJyo, datChange, intNumber), intMark == 0,
      [&](int i) {
        // Motor and boat icons have no sex variant: mark 3 is icon 33.
        List().SetItemIcon(i, intMark + 30);
        List().SetSubItem(i, 3, basData::GetMarkLetter(intMark));
        List().SetSubItem(i, 4, marklists::TodayText());
      },
      [&] {
        return marklists::MarkMBRow(basData::RaceDatabase, {static_cast<qint16>(intJyo), lngMBCode, datChange,
                                                            static_cast<qint16>(intNumber)});
      });
}
