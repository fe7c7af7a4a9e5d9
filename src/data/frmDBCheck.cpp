/*
 * Shows page by page which days, months or half-years of data the race database holds, as coloured
 * cells of a grid. Choosing a kind in the combo box lays out the grid and the legend, sets page_
 * to that kind's first page and calls Redraw; the two arrow buttons only step page_ and call
 * Redraw. Redraw hands over to one drawing method per kind, which gets a map from day, month or
 * half-year number to colour and fills the cells. kind_ and page_ belong together, so a change of
 * kind must set both before drawing. Exceptions caught in the handlers go to Fail, which closes
 * the dialog.
 */
#include "data/frmDBCheck.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// The legend of each kind: colour and text of the swatches shown.
struct Legend {
  vt::OleColor color;
  const char16_t* text;
};
// cboFile_Click walks the swatch labels, not this table, so entries beyond picColor_.size() would
// not be shown.
constexpr Legend kRaceLegend[] = {
    {dbcheck::kColorResults, u"出走表・競走成績"},
    {dbcheck::kColorEarlyResults, u"出走表・競走成績 (早版)"},
    {dbcheck::kColorCards, u"出走表"},
    {dbcheck::kColorEarlyCards, u"出走表 (早版)"},
    {dbcheck::kColorBroken, u"インポート中止"},
};
constexpr Legend kFileLegend[] = {
    {dbcheck::kColorImported, u"インポート済み"},
    {dbcheck::kColorBroken, u"インポート中止"},
};

// Sunday comes first because the index is the grid column, and DrawRaceMonth places days by a
// weekday number that starts at Sunday = 1.
const QString kWeekdays[7] = {u"日"_s, u"月"_s, u"火"_s, u"水"_s, u"木"_s, u"金"_s, u"土"_s};

// The last `n` characters of a formatted number.
QString Last(const QString& text, int n) { return text.right(n); }

}  // namespace

frmDBCheck::frmDBCheck(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmDBCheck"_s);
  setWindowTitle(u"データ ファイルの確認"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6600), Px(3900));

  auto* lblFile = new QLabel(u"確認ファイル"_s, this);
  lblFile->setGeometry(Px(120), Px(150), Px(1200), Px(300));
  cboFile_ = new QComboBox(this);
  cboFile_->setObjectName(u"cboFile"_s);
  cboFile_->setGeometry(Px(1320), Px(120), Px(1900), Px(330));

  grdCheck_ = new vt::FlexGrid(this);
  grdCheck_->setObjectName(u"grdCheck"_s);
  grdCheck_->setGeometry(Px(120), Px(570), Px(3100), Px(2640));
  grdCheck_->SetScrollBars(vt::flexScrollBarNone);
  // SetCell selects cells merely to colour them; with highlight and focus rectangle off, that
  // selection leaves no trace on the screen.
  grdCheck_->SetHighLight(vt::flexHighlightNever);
  grdCheck_->SetFocusRect(vt::flexFocusNone);
  grdCheck_->SetAllowSelection(false);
  grdCheck_->setFocusPolicy(Qt::NoFocus);
  grdCheck_->SetBackColorBkg(vt::kSysButtonFace);

  // "<" and ">" lie on the ends of the grid's title row.
  const int button = Px(300);
  // Both arrows are created after the grid with the same parent, which stacks them above it;
  // created earlier they would lie hidden beneath it.
  cmdPrevios_ = new QPushButton(u"<"_s, this);
  cmdPrevios_->setObjectName(u"cmdPrevios"_s);
  // Otherwise the arrow would become the dialog's default button while it has the focus, and Enter
  // would no longer mean OK.
  cmdPrevios_->setAutoDefault(false);
  cmdPrevios_->setGeometry(grdCheck_->x() + 3, grdCheck_->y() + 3, button, button);
  cmdNext_ = new QPushButton(u">"_s, this);
  cmdNext_->setObjectName(u"cmdNext"_s);
  cmdNext_->setAutoDefault(false);
  cmdNext_->setGeometry(grdCheck_->x() + grdCheck_->width() - button - 3, grdCheck_->y() + 3, button, button);

  auto* fraColor = new QGroupBox(u"表示色の説明"_s, this);
  fraColor->setGeometry(Px(3360), Px(510), Px(3120), Px(2160));
  for (size_t i = 0; i < picColor_.size(); ++i) {
    // The fifth swatch starts at 330 + 4 * 360 = 1770 and ends at 2040, within the frame's 2160; a
    // sixth would end at 2400, outside it.
    const int top = Px(330 + static_cast<int>(i) * 360);
    picColor_[i] = new QLabel(fraColor);
    picColor_[i]->setObjectName(u"picColor%1"_s.arg(i + 1));
    picColor_[i]->setGeometry(Px(150), top, Px(420), Px(270));
    picColor_[i]->setFrameShape(QFrame::Box);
    picColor_[i]->setAutoFillBackground(true);
    lblColor_[i] = new QLabel(fraColor);
    lblColor_[i]->setObjectName(u"lblColor%1"_s.arg(i + 1));
    lblColor_[i]->setGeometry(Px(690), top, Px(2370), Px(270));
  }

  cmdOK_ = new QPushButton(u"OK"_s, this);
  cmdOK_->setObjectName(u"cmdOK"_s);
  cmdOK_->setDefault(true);
  cmdOK_->setGeometry(Px(5265), Px(3360), Px(1215), Px(375));

  connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdPrevios_, &QPushButton::clicked, this, &frmDBCheck::cmdPrevios_Click);
  connect(cmdNext_, &QPushButton::clicked, this, &frmDBCheck::cmdNext_Click);

  cboFile_->addItems({u"レース情報"_s, u"開催情報"_s, u"選手情報"_s});
  cboFile_->setCurrentIndex(0);
  // Connected only after the list is filled, since adding the items already changes the index; the
  // first drawing is the single explicit call below.
  connect(cboFile_, &QComboBox::currentIndexChanged, this, &frmDBCheck::cboFile_Click);
  // Must come before the first drawing: a failure there makes Fail clear the flag again, and
  // setting it afterwards would hide that.
  blnLoaded_ = true;
  cboFile_Click();
}

void frmDBCheck::ShowForm(QWidget* parent) {
  try {
    frmDBCheck dlg(parent);
    // A reject made during construction does not keep a later exec from showing the dialog, hence
    // the test of the flag.
    if (dlg.Loaded()) dlg.exec();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmDBCheck::cboFile_Click() {
  try {
    vt::BusyCursor busy;
    // The index is cast as it stands, so the items added in the constructor must stay in the order
    // of dbcheck::Kind.
    kind_ = static_cast<dbcheck::Kind>(cboFile_->currentIndex());
    // Painting stays off until Redraw or Fail turns it on again, so the half-built grid is not
    // seen.
    grdCheck_->SetRedraw(false);
    grdCheck_->Clear();
    grdCheck_->SetFixedCols(0);
    grdCheck_->SetFixedRows(0);
    grdCheck_->SetRowHeightMin(0);

    const Legend* legend = kFileLegend;
    size_t swatches = std::size(kFileLegend);
    switch (kind_) {
      case dbcheck::kRace:
        grdCheck_->SetCols(7);
        // Provisional: DrawRaceMonth sets the real row count, which differs from month to month.
        grdCheck_->SetRows(2);
        for (int c = 0; c < 7; ++c) grdCheck_->SetColWidth(c, 430);
        legend = kRaceLegend;
        swatches = std::size(kRaceLegend);
        break;
      case dbcheck::kKaisai:
        grdCheck_->SetCols(3);
        // A title row and four rows of three months.
        grdCheck_->SetRows(5);
        // The three widths add up to 3050, the width of the single column used for
        // dbcheck::kSenshu.
        grdCheck_->SetColWidth(0, 1020);
        grdCheck_->SetColWidth(1, 1020);
        grdCheck_->SetColWidth(2, 1010);
        break;
      case dbcheck::kSenshu:
        grdCheck_->SetCols(1);
        grdCheck_->SetRows(3);
        grdCheck_->SetColWidth(0, 3050);
        break;
    }
    grdCheck_->SetFixedRows(1);
    for (int c = 0; c < grdCheck_->Cols(); ++c) grdCheck_->SetColAlignment(c, vt::flexAlignCenterCenter);
    grdCheck_->SetMergeCells(vt::flexMergeFree);
    // The drawing methods write the same title into each column of row 0, and merging shows these
    // equal neighbours as one wide cell.
    grdCheck_->SetMergeRow(0, true);

    for (size_t i = 0; i < picColor_.size(); ++i) {
      const bool shown = i < swatches;
      picColor_[i]->setVisible(shown);
      lblColor_[i]->setVisible(shown);
      if (!shown) continue;
      QPalette pal = picColor_[i]->palette();
      pal.setColor(QPalette::Window, vt::ToQColor(legend[i].color));
      picColor_[i]->setPalette(pal);
      lblColor_[i]->setText(QString::fromUtf16(legend[i].text));
    }

    page_ = dbcheck::FirstPage(kind_, vt::Today());
    Redraw();
  } catch (...) {
    // Only this dialog ends: the program goes on.
    Fail();
  }
}

void frmDBCheck::cmdPrevios_Click() {
  // No bounds are checked here: Redraw disables the button once the earliest page is reached, and
  // cmdNext_ likewise at the latest.
  page_ = dbcheck::StepPage(kind_, page_, -1);
  try {
    Redraw();
  } catch (...) {
    Fail();
  }
}

void frmDBCheck::cmdNext_Click() {
  page_ = dbcheck::StepPage(kind_, page_, 1);
  try {
    Redraw();
  } catch (...) {
    Fail();
  }
}

void frmDBCheck::Fail() {
  basModule::ShowErrorMessage();
  // Matters when the constructor is still running, where ShowForm reads it; once the dialog is
  // executing, reject below is what ends it.
  blnLoaded_ = false;
  grdCheck_->SetRedraw(true);
  reject();
}

void frmDBCheck::Redraw() {
  vt::BusyCursor busy;
  grdCheck_->SetRedraw(false);
  switch (kind_) {
    case dbcheck::kRace: DrawRaceMonth(); break;
    case dbcheck::kKaisai: DrawKaisaiYear(); break;
    case dbcheck::kSenshu: DrawSenshuYear(); break;
  }
  // Heights are set after drawing because the number of rows may just have changed.
  for (int r = 0; r < grdCheck_->Rows(); ++r) grdCheck_->SetRowHeight(r, r == 0 ? 350 : 320);
  grdCheck_->SetRedraw(true);

  const double today = vt::Today();
  cmdPrevios_->setEnabled(dbcheck::ComparePages(page_, dbcheck::EarliestPage(kind_)) > 0);
  cmdNext_->setEnabled(dbcheck::ComparePages(page_, dbcheck::LatestPage(kind_, today)) < 0);
}

// The colour applies to the current cell, so the cell is selected first. It stays selected on
// return, which lets DrawRaceMonth set the text colour of the same cell right after.
void frmDBCheck::SetCell(int row, int col, const QString& text, vt::OleColor back) {
  grdCheck_->SetTextMatrix(row, col, text);
  grdCheck_->Select(row, col);
  grdCheck_->SetCellBackColor(back);
}

void frmDBCheck::DrawRaceMonth() {
  const int y = page_.year, m = page_.month;
  const int days = basFunction::GetDaysInMonth(y, m);
  const int w = vt::Weekday(vt::ToSerial(y, m, 1));  // Sunday = 1
  const std::map<int, vt::OleColor> status = dbcheck::LoadRaceMonth(basData::RaceDatabase, y, m);

  grdCheck_->Clear();
  // One more than the last day's row index. With 31 days from a Saturday (w = 7), 36 / 7 + 3 = 8
  // rows: title, weekdays and six weeks.
  grdCheck_->SetRows((days + w - 2) / 7 + 3);
  const QString title =
      vt::Format(static_cast<qint64>(y), u"0年"_s) + vt::Format(static_cast<qint64>(m), u"00月"_s);
  for (int c = 0; c < 7; ++c) {
    grdCheck_->SetTextMatrix(0, c, title);
    SetCell(1, c, kWeekdays[c], dbcheck::kColorHeader);
    grdCheck_->SetCellForeColor(vt::Rgb(0xFF, 0xFF, 0xFF));
  }
  for (int n = 1; n <= days; ++n) {
    const auto it = status.find(n);
    // n + w - 2 counts cells from the first Sunday column. In a month starting on Wednesday (w =
    // 4), day 1 gives 3, so row 2, column 3, and day 5 gives 7, so row 3, column 0. The format
    // puts a space before the number and Last keeps two characters: " 5" but "12".
    SetCell((n + w - 2) / 7 + 2, (n + w - 2) % 7, Last(vt::Format(static_cast<qint64>(n), u" 0"_s), 2),
            it == status.end() ? dbcheck::kColorNone : it->second);
  }
}

void frmDBCheck::DrawKaisaiYear() {
  const std::map<int, vt::OleColor> status = dbcheck::LoadKaisaiYear(basData::RaceDatabase, page_.year);
  grdCheck_->Clear();
  const QString title = vt::Format(static_cast<qint64>(page_.year), u"0年"_s);
  for (int c = 0; c < 3; ++c) grdCheck_->SetTextMatrix(0, c, title);
  for (int k = 1; k <= 12; ++k) {
    const auto it = status.find(k);
    // August (k = 8) lands in row 7 / 3 + 1 = 3, column 7 % 3 = 1. A month missing from the map
    // gets the colour for no data.
    SetCell((k - 1) / 3 + 1, (k - 1) % 3, Last(vt::Format(static_cast<qint64>(k), u" 0月"_s), 3),
            it == status.end() ? dbcheck::kColorNone : it->second);
  }
}

void frmDBCheck::DrawSenshuYear() {
  const int y = page_.year;
  const std::map<int, vt::OleColor> status = dbcheck::LoadSenshuYear(basData::RaceDatabase, y);
  grdCheck_->Clear();
  grdCheck_->SetTextMatrix(0, 0, vt::Format(static_cast<qint64>(y), u"0年"_s));
  // Results of a half-year serve the half-year after next to it in the label: for 2024 the first
  // row names the second half of 2024, the second row the first half of 2025.
  const QString texts[2] = {u"前期成績 ("_s + QString::number(y) + u"年後期用）"_s,
                            u"後期成績 ("_s + QString::number(y + 1) + u"年前期用）"_s};
  // ki is both the key in the map and the grid row, as row 0 holds the title; only texts counts
  // from zero.
  for (int ki = 1; ki <= 2; ++ki) {
    const auto it = status.find(ki);
    SetCell(ki, 0, texts[ki - 1], it == status.end() ? dbcheck::kColorNone : it->second);
  }
}
