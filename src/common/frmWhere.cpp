/*
 * Lets the user edit the search conditions held in the owner's condition objects, as tick boxes
 * with item lists or from-to ranges on tabbed pages. ShowForm builds the controls, copies the
 * objects into them and runs the dialog. While it is open only the controls change; OK checks
 * them, writes them back to the objects and lists them in the owner's grid. The mode chooses the
 * pages, and lists_ and ranges_ hold the controls of all four pages under the dialog's condition
 * indexes, so code that touches the objects first has to keep to the mode's pages.
 */
#include "common/frmWhere.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "common/basData.h"
#include "common/basFunctionCheck.h"
#include "common/basModule.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/updown.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// Pages: 1 racer, 2 race and meeting, 3 count of starts, 4 prediction.
constexpr int kPageSenshu = 1;
constexpr int kPageRace = 2;
constexpr int kPageData = 3;
constexpr int kPageYoso = 4;

// Condition indexes of the dialog per page: list conditions 1..6 (racer)
// and 11..18 (race), range conditions 1..5, 11..18, 21 and 31..46. The
// object's condition number is the index less the page's offset.
int ObjectIndex(int intPage, int intIndex) {
  // List condition 13 on page 2 is condition 3 of the race object, and range condition 42 on page
  // 4 is condition 12 of the prediction object. Page 1 needs no offset.
  switch (intPage) {
    case kPageRace: return intIndex - 10;
    case kPageData: return intIndex - 20;
    case kPageYoso: return intIndex - 30;
    default: return intIndex;
  }
}

// Stored as the data of a tab: page 2 becomes "2#", and tabJoken_Click drops the last character to
// get the number back.
QString PageKey(int intPage) { return QString::number(intPage) + u'#'; }

// The pages of a mode, in tab order; also the order in which its objects
// are written and its rows listed.
std::vector<int> ModePages(qint16 intMode) {
  switch (intMode) {
    case 1: return {kPageSenshu, kPageRace, kPageData};
    case 2: return {kPageRace, kPageYoso};
    case 3: return {kPageRace, kPageData};
    case 4: return {kPageSenshu, kPageData};
    case 5: return {kPageRace};
    // An unknown mode raises here, before the constructor has built a single control.
    default: vt::Raise(5, u"プロシージャの呼び出し、または引数が不正です。"_s);
  }
}

QStringList Items(std::initializer_list<const char16_t*> texts) {
  QStringList items;
  for (const char16_t* t : texts) items.push_back(QString::fromUtf16(t));
  return items;
}

// Items from a code table for codes 1..n, then `last` when given.
template <class Fn>
QStringList CodeItems(int n, Fn name, const QString& last = QString()) {
  // The order matters because conditions are stored by position: item k stands for code k, and
  // `last` takes position n + 1. With n = 47 the extra item is number 48.
  QStringList items;
  for (int c = 1; c <= n; ++c) items.push_back(name(c));
  if (!last.isEmpty()) items.push_back(last);
  return items;
}

// One range condition as data. The minimum and maximum limit the arrows, give the bounds filled in
// on ticking and are the limits checked on OK; intMaxLength limits the characters that can be
// typed.
struct RangeDef {
  int intIndex;
  const char16_t* caption;
  int intMin;
  int intMax;
  int intMaxLength;
  const char16_t* unit;
};

constexpr RangeDef kSenshuRanges[] = {
    {1, u"登録番号", 1, 9999, 4, u"番"}, {2, u"養成期", 1, 999, 3, u"期"}, {3, u"年齢", 15, 75, 2, u"才"},
    {4, u"身長", 140, 185, 3, u"㎝"},    {5, u"体重", 35, 75, 2, u"kg"},
};
constexpr RangeDef kRaceRanges[] = {
    {11, u"開催日数", 3, 7, 1, u"日"}, {12, u"開催日次", 1, 9, 1, u"日"}, {13, u"競走番号", 1, 12, 2, u"R"},
    {14, u"有効艇数", 0, 6, 1, u"艇"}, {15, u"風速", 0, 20, 2, u"m"},     {16, u"波高", 0, 20, 2, u"㎝"},
    {17, u"気温", 0, 40, 2, u"℃"},     {18, u"水温", 0, 40, 2, u"℃"},
};
constexpr RangeDef kProbabilityRanges[] = {
    {42, u"３単確率", 0, 100, 3, u"%"}, {43, u"３複確率", 0, 100, 3, u"%"},
    {44, u"２単確率", 0, 100, 3, u"%"}, {45, u"２複確率", 0, 100, 3, u"%"},
    {46, u"拡複確率", 0, 100, 3, u"%"},
};
// The five probability conditions are numbered from here without a gap, which lets ApplyMode find
// one by adding a list index.
constexpr int kFirstProbability = 42;

const QColor kTicked(0, 0, 192);

// The caption colour of a condition: dark blue while ticked, else black.
void SetCaptionColor(QCheckBox* chk, bool blnTicked) {
  QPalette pal = chk->palette();
  // The disabled colour group is left as it is, so a condition that ApplyMode disables keeps its
  // greyed caption.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(g, QPalette::WindowText, blnTicked ? kTicked : QColor(Qt::black));
  }
  chk->setPalette(pal);
}

// Raised when the owner lacks an object its mode edits.
[[noreturn]] void RaiseNoObject() {
  vt::Raise(91, u"オブジェクト変数または With ブロック変数が設定されていません。"_s);
}

}  // namespace

frmWhere::frmWhere(JokenOwner& frmOwner, qint16 intMode)
    : QDialog(frmOwner.OwnerWindow()),
      owner_(frmOwner),
      objects_(frmOwner.JokenObjects()),
      intMode_(intMode) {
  pages_ = ModePages(intMode);
  // The methods that read and write conditions use these pointers without testing them, so each
  // object the mode needs is checked once, before anything is built. Objects of other pages may be
  // null.
  for (int page : pages_) {
    if ((page == kPageSenshu && objects_.JokenSenshu == nullptr) ||
        (page == kPageRace && objects_.JokenRace == nullptr) ||
        (page == kPageData && objects_.JokenData == nullptr) ||
        (page == kPageYoso && objects_.JokenYoso == nullptr)) {
      RaiseNoObject();
    }
  }

  setObjectName(u"frmWhere"_s);
  setWindowTitle(u"条件指定"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());

  BuildPages();
  ApplyMode();

  // Taken after ApplyMode because the tabs and changed captions count towards the size hint. The
  // fixed size is never below 7995 by 6330 twips.
  const QSize size = sizeHint().expandedTo(QSize(Px(7995), Px(6330)));
  setFixedSize(size);
}

// All four pages are built whatever the mode, so every index in lists_ and ranges_ has its
// controls. A page outside the mode simply gets no tab and cannot be reached.
void frmWhere::BuildPages() {
  auto* outer = new QVBoxLayout(this);
  tabJoken_ = new QTabBar(this);
  tabJoken_->setObjectName(u"tabJoken"_s);
  tabJoken_->setExpanding(false);
  outer->addWidget(tabJoken_);

  auto* stack = new QStackedWidget(this);
  stack->setFrameShape(QFrame::StyledPanel);
  outer->addWidget(stack, 1);
  for (int page = kPageSenshu; page <= kPageYoso; ++page) {
    auto* pic = new QWidget(stack);
    pic->setObjectName(u"picContainer"_s + QString::number(page));
    auto* layout = new QVBoxLayout(pic);
    auto* listRow = new QHBoxLayout;
    // The two layouts are named because AddListCondition and AddRangeCondition look them up by
    // these names to insert their controls.
    listRow->setObjectName(u"lists"_s);
    layout->addLayout(listRow);
    auto* rangeGrid = new QGridLayout;
    rangeGrid->setObjectName(u"ranges"_s);
    rangeGrid->setHorizontalSpacing(4);
    layout->addLayout(rangeGrid);
    layout->addStretch(1);
    stack->addWidget(pic);
    picContainer_[page] = pic;
  }
  connect(tabJoken_, &QTabBar::currentChanged, this, &frmWhere::tabJoken_Click);

  // Page 1: the racer.
  AddListCondition(kPageSenshu, 1, u"支部"_s, [] {
    QStringList items;
    // The items follow the order of kShibuCodes rather than the codes themselves, so a position in
    // this list is an index into that table plus one, with "不明" after the last.
    for (int code : clsJokenSenshu::kShibuCodes) items.push_back(basData::GetShibuName(code));
    items.push_back(u"不明"_s);
    return items;
  }());
  AddListCondition(kPageSenshu, 2, u"出身地"_s,
                   CodeItems(
                       47, [](int c) { return basData::GetShibuName(c); }, u"不明"_s));
  AddListCondition(kPageSenshu, 3, u"性別"_s, Items({u"男性", u"女性"}));
  AddListCondition(kPageSenshu, 4, u"血液型"_s, Items({u"A型", u"B型", u"AB型", u"O型"}));
  AddListCondition(kPageSenshu, 5, u"最新級別"_s, Items({u"A1級", u"A2級", u"B1級", u"B2級", u"登録削除"}));
  AddListCondition(
      kPageSenshu, 6, u"マーク"_s,
      CodeItems(
          12, [](int c) -> QString { return u"設定"_s + basData::GetMarkLetter(c); }, u"設定なし"_s));
  for (const RangeDef& r : kSenshuRanges) {
    AddRangeCondition(kPageSenshu, r.intIndex, QString::fromUtf16(r.caption), r.intMin, r.intMax,
                      r.intMaxLength, QString::fromUtf16(r.unit));
  }

  // Page 2: the race, its day and its meeting.
  AddListCondition(kPageRace, 11, u"競艇場"_s, CodeItems(24, [](int c) { return basData::GetJyoName(c); }));
  AddListCondition(kPageRace, 12, u"開催種別"_s,
                   CodeItems(5, [](int c) { return basData::GetGradeName(c); }));
  AddListCondition(kPageRace, 13, u"シリーズ"_s,
                   Items({u"ルーキー", u"ヴィーナス", u"マスターズ", u"その他"}));
  AddListCondition(kPageRace, 14, u"性別種別"_s, Items({u"オール女子", u"男女混合"}));
  AddListCondition(kPageRace, 15, u"進入"_s, Items({u"進入固定", u"進入自由"}));
  AddListCondition(kPageRace, 16, u"競走種別"_s, Items({u"優勝戦", u"準優勝戦", u"予選", u"敗者戦"}));
  AddListCondition(kPageRace, 17, u"天候"_s,
                   CodeItems(
                       5, [](int c) { return basData::GetTenkoName(c); }, u"その他"_s));
  AddListCondition(kPageRace, 18, u"風向"_s,
                   CodeItems(
                       5, [](int c) { return basData::GetFukoName(c); }, u"その他"_s));
  for (const RangeDef& r : kRaceRanges) {
    AddRangeCondition(kPageRace, r.intIndex, QString::fromUtf16(r.caption), r.intMin, r.intMax,
                      r.intMaxLength, QString::fromUtf16(r.unit));
  }

  // Page 3: the count of starts.
  AddRangeCondition(kPageData, 21, u"出走回数"_s, 0, 9999, 4, u"走"_s);

  // Page 4: the prediction; the captions carry the prediction marks.
  {
    auto* lblYoso = new QLabel(picContainer_[kPageYoso]);
    lblYoso->setObjectName(u"lblYoso"_s);
    lblYoso->setTextFormat(Qt::PlainText);
    lblYoso->setText(
        u"レースの予想を行い、指定した条件に全て当てはまるレースだけを\n集計の対象とします。\n"
        u"[３単確率] … [拡複確率] は、各舟券のレース的中確率。\n(ソフト予想・学習予想の場合に条件指定が有効です)"_s);
    // The cast holds because the loop above gives each page a QVBoxLayout. Position 0 puts the
    // text above the lists and ranges.
    static_cast<QVBoxLayout*>(picContainer_[kPageYoso]->layout())->insertWidget(0, lblYoso);
  }
  // Conditions 31 to 36, one for each prediction mark; ObjectIndex turns them into 1 to 6.
  for (int r = 1; r <= 6; ++r) {
    AddRangeCondition(kPageYoso, 30 + r, basData::GetYosoMark(r) + u"指数"_s, 1, 100, 3, u"点"_s);
  }
  AddRangeCondition(kPageYoso, 37, basData::GetYosoMark(1) + basData::GetYosoMark(2) + u"点差"_s, 0, 100, 3,
                    u"点"_s);
  AddRangeCondition(kPageYoso, 38, basData::GetYosoMark(2) + basData::GetYosoMark(3) + u"点差"_s, 0, 100, 3,
                    u"点"_s);
  AddRangeCondition(kPageYoso, 39, basData::GetYosoMark(1) + u"艇番"_s, 1, 6, 1, u"号艇"_s);
  AddRangeCondition(kPageYoso, 40, basData::GetYosoMark(1) + u"コース"_s, 1, 6, 1, u"コース"_s);
  AddRangeCondition(kPageYoso, 41, u"予想艇数"_s, 1, 6, 1, u"艇"_s);
  for (const RangeDef& r : kProbabilityRanges) {
    AddRangeCondition(kPageYoso, r.intIndex, QString::fromUtf16(r.caption), r.intMin, r.intMax,
                      r.intMaxLength, QString::fromUtf16(r.unit));
  }

  // The buttons.
  auto* buttons = new QHBoxLayout;
  cmdClear_ = new QPushButton(u"クリア"_s, this);
  cmdClear_->setObjectName(u"cmdClear"_s);
  cmdClear_->setAutoDefault(false);
  cmdOK_ = new QPushButton(u"OK"_s, this);
  cmdOK_->setObjectName(u"cmdOK"_s);
  cmdOK_->setDefault(true);
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  cmdCancel_->setAutoDefault(false);
  for (QPushButton* b : {cmdClear_, cmdOK_, cmdCancel_}) b->setMinimumWidth(Px(1215));
  buttons->addWidget(cmdClear_);
  buttons->addStretch(1);
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  outer->addLayout(buttons);
  connect(cmdClear_, &QPushButton::clicked, this, &frmWhere::cmdClear_Click);
  connect(cmdOK_, &QPushButton::clicked, this, &frmWhere::cmdOK_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmWhere::cmdCancel_Click);
}

// Adds one tick box with its list below it as a new column of the page. The list starts disabled
// to match the unticked box, and from then on chkList_Click keeps the two in step.
void frmWhere::AddListCondition(int intPage, int intIndex, const QString& strCaption,
                                const QStringList& items) {
  QWidget* pic = picContainer_[intPage];
  const QString n = QString::number(intIndex);
  auto* chk = new QCheckBox(strCaption, pic);
  chk->setObjectName(u"chkList"_s + n);
  auto* lst = new QListWidget(pic);
  lst->setObjectName(u"lstList"_s + n);
  lst->setSelectionMode(QAbstractItemView::MultiSelection);
  lst->addItems(items);
  lst->setEnabled(false);
  // As wide as its longest item with the scroll bar, or as its caption.
  int width = 0;
  // The 12 pixels leave room around the text of an item.
  for (const QString& item : items) width = std::max(width, lst->fontMetrics().horizontalAdvance(item) + 12);
  width += lst->verticalScrollBar()->sizeHint().width() + 2 * lst->frameWidth();
  lst->setFixedWidth(std::max(width, chk->sizeHint().width()));
  lst->setFixedHeight(Px(2400));

  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  column->addWidget(chk);
  column->addWidget(lst);
  pic->findChild<QHBoxLayout*>(u"lists"_s)->addLayout(column);
  lists_[intIndex] = {intPage, chk, lst};
  // Only the index is captured; the handler looks the controls up again in lists_ when it runs.
  connect(chk, &QCheckBox::toggled, this, [this, intIndex] { chkList_Click(intIndex); });
}

// Adds one from-to condition: a tick box, two number boxes with arrows, and the unit. Both pairs
// of arrows get the same limits, and everything but the tick box is disabled until the condition
// is ticked.
void frmWhere::AddRangeCondition(int intPage, int intIndex, const QString& strCaption, int intMin, int intMax,
                                 int intMaxLength, const QString& strUnit) {
  QWidget* pic = picContainer_[intPage];
  const QString n = QString::number(intIndex);
  RangeControls c;
  c.intPage = intPage;
  c.chkText = new QCheckBox(strCaption, pic);
  c.chkText->setObjectName(u"chkText"_s + n);
  // Room for at least two digits, so that a box for a single digit is not too narrow to use.
  const int boxWidth = fontMetrics().horizontalAdvance(u'0') * std::max(intMaxLength, 2) + 12;
  const auto makeBox = [&](const QString& name) {
    auto* box = new QLineEdit(pic);
    box->setObjectName(name + n);
    box->setMaxLength(intMaxLength);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(boxWidth);
    // Sends the box's focus events through eventFilter, which selects its text.
    box->installEventFilter(this);
    return box;
  };
  const auto makeUpDown = [&](const QString& name, QLineEdit* buddy) {
    auto* upd = new vt::UpDown(pic);
    upd->setObjectName(name + n);
    upd->SetBuddy(buddy);
    upd->SetRange(intMin, intMax);
    upd->setFixedHeight(buddy->sizeHint().height());
    // Using the arrows moves the focus into the box.
    connect(upd, &vt::UpDown::Change, buddy, [buddy] { buddy->setFocus(Qt::OtherFocusReason); });
    return upd;
  };
  c.txtFrom = makeBox(u"txtFrom"_s);
  c.updFrom = makeUpDown(u"updFrom"_s, c.txtFrom);
  c.lblBetween = new QLabel(u"～"_s, pic);
  c.lblBetween->setObjectName(u"lblBetween"_s + n);
  c.txtTo = makeBox(u"txtTo"_s);
  c.updTo = makeUpDown(u"updTo"_s, c.txtTo);
  c.lblTani = new QLabel(strUnit, pic);
  c.lblTani->setObjectName(u"lblTani"_s + n);

  // Two columns of conditions, filled one after the other.
  auto* grid = pic->findChild<QGridLayout*>(u"ranges"_s);
  // Counts the page's earlier conditions. The new one is stored in ranges_ only further down, so
  // the count is its own zero-based place.
  int slot = 0;
  for (const auto& [index, other] : ranges_) {
    if (other.intPage == intPage) ++slot;
  }
  // The ninth condition of page 4 has slot 8, which gives row 0 and grid column 6, the top of the
  // second column. The rows are enough to keep each page within two columns: 16 conditions at 8
  // rows, 5 at 3 and 8 at 4.
  const int rowsPerColumn = intPage == kPageYoso ? 8 : (intPage == kPageSenshu ? 3 : 4);
  const int row = slot % rowsPerColumn;
  // Each condition spans six grid columns: tick box, lower box, "～", upper box, unit and a gap.
  const int col = (slot / rowsPerColumn) * 6;
  // Each box with its arrows beside it.
  const auto boxWithArrows = [](QLineEdit* box, vt::UpDown* upd) {
    auto* pair = new QHBoxLayout;
    pair->setSpacing(0);
    pair->addWidget(box);
    pair->addWidget(upd);
    pair->addStretch(1);
    return pair;
  };
  grid->addWidget(c.chkText, row, col);
  grid->addLayout(boxWithArrows(c.txtFrom, c.updFrom), row, col + 1);
  grid->addWidget(c.lblBetween, row, col + 2);
  grid->addLayout(boxWithArrows(c.txtTo, c.updTo), row, col + 3);
  grid->addWidget(c.lblTani, row, col + 4);
  grid->setColumnMinimumWidth(col + 5, Px(240));
  // Column 11 is the gap behind the second column of conditions. Giving it the spare width keeps
  // the controls together at the left.
  grid->setColumnStretch(11, 1);

  ranges_[intIndex] = c;
  for (QWidget* w :
       std::initializer_list<QWidget*>{c.txtFrom, c.txtTo, c.lblBetween, c.lblTani, c.updFrom, c.updTo}) {
    w->setEnabled(false);
  }
  connect(c.chkText, &QCheckBox::toggled, this, [this, intIndex] { chkText_Click(intIndex); });
}

// Adds the tabs in the order of pages_, which CheckPages relies on when it uses a tab number as an
// index into pages_. It then changes captions or disables conditions according to the mode and the
// owner's state.
void frmWhere::ApplyMode() {
  const bool blnMotorBoat = owner_.IsMotorBoatRancking();
  for (int page : pages_) {
    QString caption;
    switch (page) {
      case kPageSenshu: caption = u"選手"_s; break;
      case kPageRace: caption = u"開催・レース"_s; break;
      case kPageData: caption = intMode_ == 3 && !blnMotorBoat ? u"分析データ"_s : u"集計結果"_s; break;
      default: caption = u"予想"_s; break;
    }
    // The first addTab makes its tab current, which would call tabJoken_Click before the tab has
    // its data. ShowForm brings up the first page instead.
    const QSignalBlocker quiet(tabJoken_);
    const int tab = tabJoken_->addTab(caption);
    tabJoken_->setTabData(tab, PageKey(page));
  }
  if (intMode_ == 3) {
    if (blnMotorBoat) {
      lists_[11].chkList->setEnabled(false);
    } else {
      ranges_[21].chkText->setText(u"集計数"_s);
    }
  }
  if (intMode_ == 2) {
    const int funaken = owner_.FunakenListIndex();
    if (funaken >= 0) {
      for (int i = kFirstProbability; i < kFirstProbability + 5; ++i) {
        // Leaves only the probability that goes with the owner's list index open to the user:
        // index 2 enables condition 44 and disables 42, 43, 45 and 46. With a negative index all
        // five stay enabled.
        ranges_[i].chkText->setEnabled(i == kFirstProbability + funaken);
      }
    }
  }
}

void frmWhere::tabJoken_Click(int intTab) {
  // A tab bar reports -1 when it has no current tab.
  if (intTab < 0) return;
  // A tab number is not a page number: in mode 2 tab 0 holds "2#", which gives page 2.
  const auto pic = picContainer_.find(tabJoken_->tabData(intTab).toString().chopped(1).toInt());
  if (pic == picContainer_.end()) return;
  static_cast<QStackedWidget*>(pic->second->parentWidget())->setCurrentWidget(pic->second);
}

// Only pages 1 and 2 have lists, so whatever is not the racer page is the race page. Both indexes
// count from 1, and intIndex is the object's number, already converted by ObjectIndex.
bool frmWhere::ListFlag(int intPage, int intIndex, int intListIndex) const {
  return intPage == kPageSenshu ? objects_.JokenSenshu->JokenList(intIndex, intListIndex)
                                : objects_.JokenRace->JokenList(intIndex, intListIndex);
}

void frmWhere::SetListFlag(int intPage, int intIndex, int intListIndex, bool blnSelected) {
  if (intPage == kPageSenshu) {
    objects_.JokenSenshu->SetJokenList(intIndex, intListIndex, blnSelected);
  } else {
    objects_.JokenRace->SetJokenList(intIndex, intListIndex, blnSelected);
  }
}

// Reads one bound as text: intFromTo is 1 for the lower and 2 for the upper. As in ListFlag,
// intIndex is the object's own number.
QString frmWhere::RangeText(int intPage, int intIndex, int intFromTo) const {
  switch (intPage) {
    case kPageSenshu: return objects_.JokenSenshu->JokenText(intIndex, intFromTo);
    case kPageRace: return objects_.JokenRace->JokenText(intIndex, intFromTo);
    case kPageData: return objects_.JokenData->JokenText(intIndex, intFromTo);
    default: return objects_.JokenYoso->JokenText(intIndex, intFromTo);
  }
}

void frmWhere::SetRangeText(int intPage, int intIndex, int intFromTo, const QString& strValue) {
  switch (intPage) {
    case kPageSenshu: objects_.JokenSenshu->SetJokenText(intIndex, intFromTo, strValue); break;
    case kPageRace: objects_.JokenRace->SetJokenText(intIndex, intFromTo, strValue); break;
    case kPageData: objects_.JokenData->SetJokenText(intIndex, intFromTo, strValue); break;
    default: objects_.JokenYoso->SetJokenText(intIndex, intFromTo, strValue); break;
  }
}

// Guards the loops over lists_ and ranges_, which also hold controls of pages whose object may be
// null.
bool frmWhere::OnModePage(int intPage) const {
  return std::find(pages_.begin(), pages_.end(), intPage) != pages_.end();
}

// Copies the objects' conditions into fresh controls. A list condition counts as set when at least
// one of its items is selected, a range condition when its lower bound is not empty; the tick
// boxes are derived from that.
void frmWhere::LoadConditions() {
  for (auto& [index, c] : lists_) {
    if (!OnModePage(c.intPage)) continue;
    bool any = false;
    for (int k = 1; k <= c.lstList->count(); ++k) {
      // Items count from 1 in the objects and from 0 in the list widget.
      const bool selected = ListFlag(c.intPage, ObjectIndex(c.intPage, index), k);
      c.lstList->item(k - 1)->setSelected(selected);
      any = any || selected;
    }
    // Ticking enables the list and keeps its items.
    if (any) c.chkList->setChecked(true);
  }
  for (auto& [index, c] : ranges_) {
    if (!OnModePage(c.intPage)) continue;
    const int obj = ObjectIndex(c.intPage, index);
    const QString from = RangeText(c.intPage, obj, 1);
    if (from.isEmpty()) continue;
    // Ticking fills the bounds; the stored texts replace them.
    c.chkText->setChecked(true);
    c.txtFrom->setText(from);
    c.txtTo->setText(RangeText(c.intPage, obj, 2));
  }
}

// Unticking also clears the selection, because WriteObjects stores the selection of each list
// without looking at its tick box. A selection left behind would remain an active condition.
void frmWhere::chkList_Click(int intIndex) {
  ListControls& c = lists_[intIndex];
  const bool ticked = c.chkList->isChecked();
  if (!ticked) c.lstList->clearSelection();
  c.lstList->setEnabled(ticked);
  SetCaptionColor(c.chkList, ticked);
}

void frmWhere::chkText_Click(int intIndex) {
  RangeControls& c = ranges_[intIndex];
  const bool ticked = c.chkText->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{c.txtFrom, c.txtTo, c.lblBetween, c.lblTani, c.updFrom, c.updTo}) {
    w->setEnabled(ticked);
  }
  // A newly ticked condition starts with its widest range, for example 15 to 75 for "年齢", so it is
  // valid before the user types anything. Unticking empties both boxes.
  if (ticked) {
    c.txtFrom->setText(QString::number(c.updFrom->Min()));
    c.txtTo->setText(QString::number(c.updTo->Max()));
  } else {
    c.txtFrom->clear();
    c.txtTo->clear();
  }
  SetCaptionColor(c.chkText, ticked);
}

bool frmWhere::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // The box is also the context object of the timer, so the call is dropped if the box is
    // destroyed before it is due.
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
      // After the click that gave the focus has placed the cursor.
      QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
  }
  // The focus event is passed on, so the box still handles it in the usual way.
  return QDialog::eventFilter(watched, event);
}

// Unticking does the rest through the toggled signal: lists lose their selection and ranges their
// texts. The owner's objects keep their conditions until OK.
void frmWhere::cmdClear_Click() {
  for (auto& [index, c] : lists_) c.chkList->setChecked(false);
  for (auto& [index, c] : ranges_) c.chkText->setChecked(false);
}

// Checks the ticked conditions page by page and raises at the first one that is not acceptable.
// Nothing has been written at that point, so cmdOK_Click can show the message and leave the dialog
// open for correction.
void frmWhere::CheckPages() {
  for (int tab = 0; tab < tabJoken_->count(); ++tab) {
    // Brings the page to the front before it is checked, so that a control which fails is visible
    // and can take the focus.
    tabJoken_->setCurrentIndex(tab);
    const int page = pages_[static_cast<size_t>(tab)];
    for (auto& [index, c] : lists_) {
      if (c.intPage != page || !c.chkList->isChecked()) continue;
      if (c.lstList->selectedItems().isEmpty()) {
        c.lstList->setFocus(Qt::OtherFocusReason);
        vt::Raise(vt::ErrInput, u'\'' + c.chkList->text() + u"' の集計条件が選択されていません。"_s);
      }
    }
    for (auto& [index, c] : ranges_) {
      if (c.intPage != page || !c.chkText->isChecked()) continue;
      // Both bounds are checked on their own before they are compared, since toInt gives 0 for
      // text that is not a whole number.
      basFunction::CheckNumericText(*c.txtFrom, static_cast<float>(c.updFrom->Min()),
                                    static_cast<float>(c.updFrom->Max()));
      basFunction::CheckNumericText(*c.txtTo, static_cast<float>(c.updTo->Min()),
                                    static_cast<float>(c.updTo->Max()));
      // Equal bounds are accepted and mean a single value: 30 to 30 passes, 30 to 25 raises.
      if (c.txtTo->text().toInt() < c.txtFrom->text().toInt()) {
        basModule::SelectTextBox(c.txtFrom);
        vt::Raise(vt::ErrInput,
                  u'\'' + c.chkText->text() + u"' の左ボックスに右の値より大きな値が入力されています。"_s);
      }
    }
  }
}

// Stores the controls of the mode's pages in the objects. Unticked conditions are written too, as
// unselected items and empty bounds, so that a condition set earlier is removed; LoadConditions
// reads an empty lower bound as not set.
void frmWhere::WriteObjects() {
  for (int page : pages_) {
    for (auto& [index, c] : lists_) {
      if (c.intPage != page) continue;
      for (int k = 1; k <= c.lstList->count(); ++k) {
        SetListFlag(page, ObjectIndex(page, index), k, c.lstList->item(k - 1)->isSelected());
      }
    }
    for (auto& [index, c] : ranges_) {
      if (c.intPage != page) continue;
      const bool ticked = c.chkText->isChecked();
      SetRangeText(page, ObjectIndex(page, index), 1, ticked ? c.txtFrom->text() : QString());
      SetRangeText(page, ObjectIndex(page, index), 2, ticked ? c.txtTo->text() : QString());
    }
    // Comes after both loops so that MakeSQL sees all the conditions of the page. The prediction
    // object has no such call here.
    switch (page) {
      case kPageSenshu: objects_.JokenSenshu->MakeSQL(); break;
      case kPageRace: objects_.JokenRace->MakeSQL(); break;
      case kPageData: objects_.JokenData->MakeSQL(); break;
      default: break;
    }
  }
}

void frmWhere::WriteRows() {
  vt::FlexGrid& grd = owner_.grdJoken();
  // Cuts the grid back to one row, so rows from an earlier OK do not pile up above the new ones.
  grd.SetRows(1);
  for (int page : pages_) {
    for (auto& [index, c] : lists_) {
      if (c.intPage != page || !c.chkList->isChecked()) continue;
      QStringList selected;
      for (int k = 0; k < c.lstList->count(); ++k) {
        if (c.lstList->item(k)->isSelected()) selected.push_back(c.lstList->item(k)->text());
      }
      // The tab character separates the two columns of the grid: the condition's caption and its
      // selected items.
      grd.AddItem(c.chkList->text() + u'\t' + selected.join(u", "_s));
    }
    for (auto& [index, c] : ranges_) {
      if (c.intPage != page || !c.chkText->isChecked()) continue;
      const QString from = c.txtFrom->text();
      const QString to = c.txtTo->text();
      // Bounds 15 and 75 of "年齢" are listed as "15 ～ 75才", and two equal bounds of 20 as "20才".
      const QString value = from == to ? from : from + u" ～ "_s + to;
      grd.AddItem(c.chkText->text() + u'\t' + value + c.lblTani->text());
    }
  }
}

// Works in two stages. A failed check shows its message and returns with the dialog still open;
// once the dialog is hidden, a failure while writing is reported and the dialog ends all the same.
void frmWhere::cmdOK_Click() {
  try {
    CheckPages();
  } catch (...) {
    basModule::ShowErrorMessage();
    return;
  }
  // Hiding alone does not repaint the windows behind. Letting events run makes the dialog
  // disappear before the writing starts.
  hide();
  vt::DoEvents();
  try {
    WriteObjects();
    WriteRows();
    // Reached only when both the objects and the grid have been written, so ShowForm reports
    // success for nothing less.
    blnResult_ = true;
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  done(blnResult_ ? QDialog::Accepted : QDialog::Rejected);
}

// Leaves the objects and the grid untouched, since they are written only in cmdOK_Click.
void frmWhere::cmdCancel_Click() {
  hide();
  vt::DoEvents();
  reject();
}

// Runs the dialog and tells the caller whether conditions were written. A failure while building
// or loading is passed on to the caller, unlike those in cmdOK_Click, which are shown to the user
// there.
bool frmWhere::ShowForm(JokenOwner& frmOwner, qint16 intMode) {
  vt::SetBusyCursor();
  std::unique_ptr<frmWhere> dlg;
  try {
    dlg.reset(new frmWhere(frmOwner, intMode));
    dlg->LoadConditions();
    dlg->tabJoken_->setCurrentIndex(0);
    // Called directly because tab 0 has been current since ApplyMode, so setCurrentIndex(0) emits
    // no signal. Without it, mode 2 would open on page 1, the first in the stack, instead of page
    // 2.
    dlg->tabJoken_Click(0);
  } catch (...) {
    // The busy cursor has to be taken back on this path as well, before the exception leaves.
    vt::RestoreCursor();
    throw;
  }
  vt::RestoreCursor();
  dlg->exec();
  return dlg->blnResult_;
}
