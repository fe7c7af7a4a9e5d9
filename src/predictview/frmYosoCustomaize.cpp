/*
 * Builds a modal dialog of six pages behind a tree, fills it from the stored prediction settings
 * and writes everything back when OK is pressed. Most choices are kept as 1-based numbers that
 * match list positions, so the order of the entries in the lists is part of the settings format.
 * The theory list and the automatic theory table live in edit_. The grid of page 5 shows one part
 * of that table at a time and has to be stored back before another part is loaded or the table is
 * checked. OK runs the checks page by page, and a failed check throws, which leaves the dialog
 * open and the settings unwritten.
 */
#include "predictview/frmYosoCustomaize.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "common/basData.h"
#include "common/basFunctionCheck.h"
#include "common/basModule.h"
#include "common/childform.h"
#include "common/frmMsgBox.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/updown.h"
#include "platform/vberror.h"
#include "prediction/basYosoCustomaize.h"
#include "prediction/yosomode.h"
#include "predictview/frmYosoLearn.h"
#include "predictview/frmYosoTheory.h"
#include "predictview/yosoeditgrid.h"

namespace {

using basYosoCustomaize::kColumnRensho;

using vt::Px;

// Positions and sizes in this file are layout units that Px converts, and they are relative to the
// parent widget. Raw pixel values must not be mixed in.
void Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width) {
  auto* l = new QLabel(text, parent);
  Place(l, left, top, width, 270);
  return l;
}

QGroupBox* Frame(QWidget* parent, const QString& name, const QString& caption, int top, int height) {
  auto* f = new QGroupBox(caption, parent);
  f->setObjectName(name);
  Place(f, 0, top, 6540, height);
  return f;
}

// The list comes back without a geometry, so the caller has to place it. The order of `items`
// matters: callers store the 1-based position as the setting value.
QComboBox* List(QWidget* parent, const QString& name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  return c;
}

// A list at a 1-based position; a value the list does not have (a settings
// file edited by hand) shows `intDefault`.
void SetListIndex(QComboBox* list, int intValue, int intDefault) {
  // With five entries, value 3 selects index 2, while 0 or 9 selects index intDefault - 1.
  list->setCurrentIndex(intValue >= 1 && intValue <= list->count() ? intValue - 1 : intDefault - 1);
}

// Tree nodes: key, text, parent key, page (0 none).
struct Node {
  // The key is used to find the parent while the tree is built and by SelectNode to open a page
  // from code.
  const char16_t* key;
  const char16_t* text;
  const char16_t* parent;
  // Pages count from 1, so page n is picContainer_[n - 1]. A node with 0 is a group that shows the
  // hint label instead of a page.
  int page;
};
// A parent has to stand before its children, because BuildTree looks it up among the nodes already
// made. A child listed too early would get a null parent and not appear in the tree.
constexpr Node kNodes[] = {
    {u"COMMON", u"ソフト・ユーザー予想の設定", nullptr, 0},
    {u"COMMON1", u"予想全般", u"COMMON", 1},
    {u"COMMON2", u"予想ファクター", u"COMMON", 2},
    {u"DEFAULT", u"ソフト予想の設定", u"COMMON", 0},
    {u"DEFAULT1", u"予想方法", u"DEFAULT", 3},
    {u"USER", u"ユーザー予想の設定", u"COMMON", 0},
    {u"USER1", u"予想セオリー設定", u"USER", 4},
    {u"USER2", u"自動選択", u"USER", 5},
    {u"USER3", u"連勝式舟券", u"USER", 6},
};
// Both roles are stored on column 0 of each tree item, the key for SelectNode and the page number
// for ShowPage.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kPageRole = Qt::UserRole + 1;

constexpr int kPageLeft = 2940, kPageTop = 120, kPageWidth = 6540, kPageHeight = 5700;

}  // namespace

// The order of the steps matters. The pages and the hint label exist before BuildTree connects the
// signal that shows and hides them, and the grids get their rows and columns before ShowSettings
// writes into their cells.
frmYosoCustomaize::frmYosoCustomaize(QWidget* parent) : QDialog(parent) {
  vt::BusyCursor busy;
  setObjectName(QStringLiteral("frmYosoCustomaize"));
  setWindowTitle(QStringLiteral("予想のカスタマイズ"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(9600), Px(6480));

  tvwTree_ = new QTreeWidget(this);
  tvwTree_->setObjectName(QStringLiteral("tvwTree"));
  tvwTree_->setHeaderHidden(true);
  Place(tvwTree_, 120, 120, 2790, 5700);

  lblParentNode_ = new QLabel(QStringLiteral("左のツリーで下層の項目を選択してください。"), this);
  lblParentNode_->setObjectName(QStringLiteral("lblParentNode"));
  Place(lblParentNode_, kPageLeft + 240, kPageTop + 240, 6000, 270);
  // The six pages lie on the same spot and start hidden; ShowPage makes at most one of them
  // visible.
  for (int i = 0; i < 6; ++i) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("picContainer%1").arg(i + 1));
    Place(page, kPageLeft, kPageTop, kPageWidth, kPageHeight);
    page->hide();
    picContainer_[static_cast<size_t>(i)] = page;
  }
  BuildPage1(picContainer_[0]);
  BuildPage2(picContainer_[1]);
  BuildPage3(picContainer_[2]);
  BuildPage4(picContainer_[3]);
  BuildPage5(picContainer_[4]);
  BuildPage6(picContainer_[5]);

  cmdDefault_ = new QPushButton(QStringLiteral("初期設定"), this);
  cmdDefault_->setObjectName(QStringLiteral("cmdDefault"));
  Place(cmdDefault_, 5400, 5970, 1215, 375);
  cmdDefault_->setAutoDefault(false);
  cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  Place(cmdOK_, 6780, 5970, 1215, 375);
  // OK is the default button for Enter. The other buttons turn autoDefault off so that they do not
  // take over that role when they have the focus.
  cmdOK_->setDefault(true);
  cmdCancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
  Place(cmdCancel_, 8160, 5970, 1215, 375);
  cmdCancel_->setAutoDefault(false);
  connect(cmdDefault_, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });
  connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel_, &QPushButton::clicked, this, &frmYosoCustomaize::reject);

  BuildTree();
  InitChoiceGrid();
  InitUseGrid();
  InitRenshoGrid();

  // Fills the controls of pages 1, 2, 3 and 6. Pages 4 and 5 take their content from edit_ in the
  // steps below.
  ShowSettings(basData::GetPredictionSettings());
  for (const basYosoCommon::YosoTheory& t : edit_.Theories()) lstYosoTheory_->addItem(t.Name);
  SetUseTheoryCombo();

  SelectNode(QStringLiteral("COMMON1"));
  if (lstYosoTheory_->count() > 0) lstYosoTheory_->setCurrentRow(0);
  // Needed for an empty theory list: no row becomes current then, so the list sends no signal that
  // would set the buttons.
  UpdateTheoryButtons();
  // Both lists start at -1. This first change gives rule 4 with grade 0, for which nothing is
  // loaded; the next line gives grade 1, and the grid is filled for rule 4, grade 1.
  cboUseSTenji_->setCurrentIndex(0);
  cboUseGrade_->setCurrentIndex(0);
  UseSelection_Change();
}

// The dialog lives on the stack for the length of exec(). The result comes from blnOK_, which
// cmdOK_Click sets once the settings are saved, and an exception leaves it false.
bool frmYosoCustomaize::ShowForm(QWidget* parent, std::function<void()> learned) {
  bool blnOK = false;
  try {
    frmYosoCustomaize dlg(parent != nullptr ? parent : QApplication::activeWindow());
    dlg.learned_ = std::move(learned);
    dlg.exec();
    blnOK = dlg.blnOK_;
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  return blnOK;
}

// ============================================================== building

void frmYosoCustomaize::BuildTree() {
  // Holds the nodes made so far by key, so that a child can be attached to its parent in a single
  // pass over kNodes.
  QHash<QString, QTreeWidgetItem*> items;
  for (const Node& n : kNodes) {
    const QString key = QString::fromUtf16(n.key);
    QTreeWidgetItem* item = n.parent == nullptr
                                ? new QTreeWidgetItem(tvwTree_)
                                : new QTreeWidgetItem(items.value(QString::fromUtf16(n.parent)));
    item->setText(0, QString::fromUtf16(n.text));
    item->setData(0, kKeyRole, key);
    item->setData(0, kPageRole, n.page);
    items.insert(key, item);
  }
  // Opens the group nodes in a second pass, when their children have been added.
  for (const Node& n : kNodes) {
    if (n.page == 0) items.value(QString::fromUtf16(n.key))->setExpanded(true);
  }
  // Connected after the nodes are made, so that building the tree does not switch pages. The item
  // is null when nothing is current, which ShowPage accepts.
  connect(tvwTree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { ShowPage(item); });
  // A collapsed node takes the selection (a child of it may have had it).
  connect(tvwTree_, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* item) { tvwTree_->setCurrentItem(item); });
}

void frmYosoCustomaize::BuildPage1(QWidget* page) {
  QGroupBox* f =
      Frame(page, QStringLiteral("fraYosoMode"), QStringLiteral("予想方法の選択（初期値）"), 0, 900);
  // The radios in the order of the method numbers (1 soft, 2 user, 3 learned).
  optYosoMode_[0] = new QRadioButton(QStringLiteral("ソフト予想"), f);
  optYosoMode_[1] = new QRadioButton(QStringLiteral("ユーザー予想"), f);
  optYosoMode_[2] = new QRadioButton(QStringLiteral("学習予想"), f);
  static constexpr int kModeLeft[3] = {240, 1860, 3660};
  static constexpr int kModeWidth[3] = {1500, 1680, 1380};
  for (size_t i = 0; i < optYosoMode_.size(); ++i) {
    optYosoMode_[i]->setObjectName(QStringLiteral("optYosoMode%1").arg(i + 1));
    Place(optYosoMode_[i], kModeLeft[i], 390, kModeWidth[i], 330);
  }
  cmdLearn_ = new QPushButton(QStringLiteral("学習..."), f);
  cmdLearn_->setObjectName(QStringLiteral("cmdLearn"));
  cmdLearn_->setAutoDefault(false);
  Place(cmdLearn_, 5160, 360, 1140, 375);
  connect(cmdLearn_, &QPushButton::clicked, this, [this] { cmdLearn_Click(); });

  f = Frame(page, QStringLiteral("fraYosoRensho"), QStringLiteral("舟券勝式の表示（初期値）"), 1020, 900);
  cboYosoRensho_ =
      List(f, QStringLiteral("cboYosoRensho"),
           {QStringLiteral("２連勝単式"), QStringLiteral("２連勝複式"), QStringLiteral("拡大２連勝複式"),
            QStringLiteral("３連勝単式"), QStringLiteral("３連勝複式")});
  Place(cboYosoRensho_, 240, 390, 2400, 330);
  Label(f, QStringLiteral("※印刷は [オプション] で設定"), 2880, 420, 3400);

  f = Frame(page, QStringLiteral("fraYosoJyogai"), QStringLiteral("予想から除外する選手"), 2040, 900);
  Label(f, QStringLiteral("無効な予想ファクターが"), 240, 420, 2100);
  txtYosoJyogai_ = new QLineEdit(f);
  txtYosoJyogai_->setObjectName(QStringLiteral("txtYosoJyogai"));
  // Three digits still allow 999, which is above the limit of 100. Typed text is therefore checked
  // in cmdOK_Click; the range of the up-down control does not replace that check.
  txtYosoJyogai_->setMaxLength(3);
  txtYosoJyogai_->setAlignment(Qt::AlignRight);
  Place(txtYosoJyogai_, 2400, 390, 600, 330);
  // The event filter selects the whole text when the box gets the focus.
  txtYosoJyogai_->installEventFilter(this);
  updYosoJyogai_ = new vt::UpDown(f);
  updYosoJyogai_->setObjectName(QStringLiteral("updYosoJyogai"));
  updYosoJyogai_->SetRange(0, 100);
  updYosoJyogai_->SetBuddy(txtYosoJyogai_);
  Place(updYosoJyogai_, 3000, 390, 240, 330);
  Label(f, QStringLiteral("% 以上の場合"), 3330, 420, 1600);

  f = Frame(page, QStringLiteral("fraYosoSTenji"), QStringLiteral("進入コース予想"), 3060, 900);
  chkYosoSTenji_ = new QCheckBox(QStringLiteral("スタート展示のコースをそのまま使用する"), f);
  chkYosoSTenji_->setObjectName(QStringLiteral("chkYosoSTenji"));
  Place(chkYosoSTenji_, 240, 390, 5000, 330);
}

void frmYosoCustomaize::BuildPage2(QWidget* page) {
  static const char16_t* const kNames[5] = {u"近況成績ファクター", u"コース勝率ファクター",
                                            u"今期事故ファクター", u"ＭＢ成績ファクター",
                                            u"今節成績ファクター"};
  QGroupBox* f =
      Frame(page, QStringLiteral("fraInvalidFactor"), QStringLiteral("無効にする予想ファクター"), 0, 2700);
  for (int n = 0; n < 5; ++n) {
    // Rows are 450 units apart: the first starts at 390 and the fifth at 390 + 450 * 4 = 2190, so
    // with a height of 330 it ends at 2520, inside the frame of 2700.
    const int top = 390 + 450 * n;
    const auto i = static_cast<size_t>(n);
    Label(f, QString::fromUtf16(kNames[n]), 240, top + 30, 2300);
    Label(f, QStringLiteral("出走"), 2640, top + 30, 480);
    txtInvalidFactor_[i] = new QLineEdit(f);
    txtInvalidFactor_[i]->setObjectName(QStringLiteral("txtInvalidFactor%1").arg(n + 1));
    txtInvalidFactor_[i]->setMaxLength(3);
    txtInvalidFactor_[i]->setAlignment(Qt::AlignRight);
    Place(txtInvalidFactor_[i], 3120, top, 600, 330);
    txtInvalidFactor_[i]->installEventFilter(this);
    updInvalidFactor_[i] = new vt::UpDown(f);
    updInvalidFactor_[i]->setObjectName(QStringLiteral("updInvalidFactor%1").arg(n + 1));
    updInvalidFactor_[i]->SetRange(0, 999);
    updInvalidFactor_[i]->SetBuddy(txtInvalidFactor_[i]);
    Place(updInvalidFactor_[i], 3720, top, 240, 330);
    Label(f, QStringLiteral("走未満"), 4050, top + 30, 900);
  }

  f = Frame(page, QStringLiteral("fraAdjustWeight"), QStringLiteral("今節成績ファクター"), 2820, 840);
  chkAdjustWeight_ = new QCheckBox(QStringLiteral("出走回数によって重視率を補正する"), f);
  chkAdjustWeight_->setObjectName(QStringLiteral("chkAdjustWeight"));
  Place(chkAdjustWeight_, 240, 360, 5000, 330);

  f = Frame(page, QStringLiteral("fraUseData"), QStringLiteral("コース・レース場特性データ"), 3780, 840);
  // The positions 1 to 4 are the values of intUseData, so a new entry can't be put in between
  // without changing the meaning of stored settings.
  cboUseData_ =
      List(f, QStringLiteral("cboUseData"),
           {QStringLiteral("データ更新日で切り替えて使用"), QStringLiteral("2009/04/01更新データを使用"),
            QStringLiteral("2006/03/01更新データを使用"), QStringLiteral("2005/05/01更新データを使用")});
  Place(cboUseData_, 240, 360, 4000, 330);
}

void frmYosoCustomaize::BuildPage3(QWidget* page) {
  QGroupBox* f =
      Frame(page, QStringLiteral("fraIndicator"), QStringLiteral("予想印・指数の表示（初期値）"), 0, 900);
  Label(f, QStringLiteral("順位と指数の決定方法"), 240, 420, 2000);
  cboIndicator_ =
      List(f, QStringLiteral("cboIndicator"),
           {QStringLiteral("１着確率"), QStringLiteral("２連対確率"), QStringLiteral("３連対確率")});
  Place(cboIndicator_, 2400, 390, 2000, 330);

  f = Frame(page, QStringLiteral("fraChoice"), QStringLiteral("連勝式舟券の予想方法"), 1020, 2100);
  // The positions are the rule numbers 1 to 3, and ShowSettings and ReadSettings compare against
  // them. Rules 1 and 2 use the value grid below, while rule 3 takes its values from the patterns
  // of page 6.
  cboChoice_ = List(f, QStringLiteral("cboChoice"),
                    {QStringLiteral("的中確率順 （点数を固定）"),
                     QStringLiteral("的中確率順 （レース的中確率が設定値を超えないまで・最大8点）"),
                     QStringLiteral("ユーザー予想の [連勝式の組み合わせ] 方法")});
  Place(cboChoice_, 240, 390, 6060, 330);
  connect(cboChoice_, &QComboBox::currentIndexChanged, this, [this] { cboChoice_Click(); });
  grdChoice_ = new vt::FlexGrid(f);
  grdChoice_->setObjectName(QStringLiteral("grdChoice"));
  // The width is the sum of the column widths set in InitChoiceGrid plus 60: 780 + 5 * 900 + 60 =
  // 5340. Change both places together.
  Place(grdChoice_, 240, 900, 780 + 5 * 900 + 60, 660);
  lblChoice_ = new QLabel(QStringLiteral("[ユーザー予想の設定] → [連勝式舟券] ページの設定を使用して、\n"
                                         "ソフト予想の連勝式舟券も予想します。"),
                          f);
  lblChoice_->setObjectName(QStringLiteral("lblChoice"));
  // Shares its place with the grid; cboChoice_Click shows one and hides the other.
  Place(lblChoice_, 240, 900, 6060, 600);
  lblChoice_->hide();
}

void frmYosoCustomaize::BuildPage4(QWidget* page) {
  QGroupBox* f =
      Frame(page, QStringLiteral("fraYosoTheory"), QStringLiteral("予想セオリーの設定"), 0, kPageHeight);
  Label(f, QStringLiteral("登録予想セオリー"), 240, 360, 3000);
  lstYosoTheory_ = new QListWidget(f);
  lstYosoTheory_->setObjectName(QStringLiteral("lstYosoTheory"));
  Place(lstYosoTheory_, 240, 660, 4200, 4800);
  auto button = [&](const QString& name, const QString& text, int top) {
    auto* b = new QPushButton(text, f);
    b->setObjectName(name);
    b->setAutoDefault(false);
    Place(b, 4680, top, 1620, 375);
    return b;
  };
  cmdTheoryAdd_ = button(QStringLiteral("cmdTheoryAdd"), QStringLiteral("追加..."), 660);
  cmdTheoryCopy_ = button(QStringLiteral("cmdTheoryCopy"), QStringLiteral("コピー追加..."), 1140);
  cmdTheorySetting_ = button(QStringLiteral("cmdTheorySetting"), QStringLiteral("設定..."), 1620);
  cmdTheoryDelete_ = button(QStringLiteral("cmdTheoryDelete"), QStringLiteral("削除"), 2100);
  // Runs for changes made by code too, such as the selection of a newly added theory.
  connect(lstYosoTheory_, &QListWidget::currentRowChanged, this, [this] { UpdateTheoryButtons(); });
  connect(lstYosoTheory_, &QListWidget::itemDoubleClicked, this, [this] {
    if (lstYosoTheory_->currentRow() >= 0) cmdTheorySetting_Click();
  });
  // Adding and copying share one handler; the flag decides whether the selected theory serves as
  // the source.
  connect(cmdTheoryAdd_, &QPushButton::clicked, this, [this] { cmdTheoryAdd_Click(false); });
  connect(cmdTheoryCopy_, &QPushButton::clicked, this, [this] { cmdTheoryAdd_Click(true); });
  connect(cmdTheorySetting_, &QPushButton::clicked, this, [this] { cmdTheorySetting_Click(); });
  connect(cmdTheoryDelete_, &QPushButton::clicked, this, [this] { cmdTheoryDelete_Click(); });
}

void frmYosoCustomaize::BuildPage5(QWidget* page) {
  QGroupBox* f =
      Frame(page, QStringLiteral("fraUseTheory"), QStringLiteral("予想セオリーの自動選択"), 0, kPageHeight);
  auto* lblUseInfo = new QLabel(QStringLiteral("設定を行う [ルール区分] と [開催種別] を選択してから、\n"
                                               "各レース場の予想セオリーを指定してください。"),
                                f);
  lblUseInfo->setObjectName(QStringLiteral("lblUseInfo"));
  Place(lblUseInfo, 240, 300, 6060, 540);
  Label(f, QStringLiteral("ルール区分"), 240, 990, 1000);
  // The entries run from the newest rule period to the oldest, while the rule numbers run the
  // other way. SelectedRule and CheckUseTheory convert between the two, so the order here must
  // match them.
  cboUseSTenji_ = List(f, QStringLiteral("cboUseSTenji"),
                       {QStringLiteral("現行ルール （2004/04/28～）"),
                        QStringLiteral("Ｓ展ＳＤルール （2003/08/01～2004/04/27）"),
                        QStringLiteral("Ｓ展データ未提供 （2002/08/05～2003/07/31）"),
                        QStringLiteral("Ｓ展実施以前 （～2002/08/04）")});
  Place(cboUseSTenji_, 1320, 960, 4200, 330);
  Label(f, QStringLiteral("開催種別"), 240, 1410, 1000);
  // Here the 1-based position is the grade number itself, without a reversal.
  cboUseGrade_ = List(f, QStringLiteral("cboUseGrade"),
                      {QStringLiteral("ＳＧ用設定"), QStringLiteral("ＧⅠ用設定"), QStringLiteral("ＧⅡ用設定"),
                       QStringLiteral("ＧⅢ用設定"), QStringLiteral("一般戦用設定")});
  Place(cboUseGrade_, 1320, 1380, 2400, 330);
  // Filling a list selects its first entry. Going back to -1 makes the constructor's later choice
  // of index 0 a real change, and the signals are connected after this so that the reset does not
  // reach UseSelection_Change.
  cboUseSTenji_->setCurrentIndex(-1);
  cboUseGrade_->setCurrentIndex(-1);
  connect(cboUseSTenji_, &QComboBox::currentIndexChanged, this, [this] { UseSelection_Change(); });
  connect(cboUseGrade_, &QComboBox::currentIndexChanged, this, [this] { UseSelection_Change(); });

  grdUseTheory_ = new vt::FlexGrid(f);
  grdUseTheory_->setObjectName(QStringLiteral("grdUseTheory"));
  // The two columns of InitUseGrid take 900 + 2810 = 3710 of the 4080 units, which leaves room for
  // the vertical scroll bar.
  Place(grdUseTheory_, 240, 1860, 4080, 3660);
  cmdUseAllSet_ = new QPushButton(QStringLiteral("一括指定"), f);
  cmdUseAllSet_->setObjectName(QStringLiteral("cmdUseAllSet"));
  Place(cmdUseAllSet_, 4560, 1860, 1620, 375);
  cmdUseDefault_ = new QPushButton(QStringLiteral("初期設定"), f);
  cmdUseDefault_->setObjectName(QStringLiteral("cmdUseDefault"));
  Place(cmdUseDefault_, 4560, 2340, 1620, 375);
  for (QPushButton* b : {cmdUseAllSet_, cmdUseDefault_}) b->setAutoDefault(false);
  connect(cmdUseAllSet_, &QPushButton::clicked, this, [this] { cmdUseAllSet_Click(); });
  connect(cmdUseDefault_, &QPushButton::clicked, this, [this] { cmdUseDefault_Click(); });
}

void frmYosoCustomaize::BuildPage6(QWidget* page) {
  QGroupBox* f =
      Frame(page, QStringLiteral("fraUserRensho"), QStringLiteral("連勝式舟券の組み合わせ"), 0, 3300);
  grdUserRensho_ = new vt::FlexGrid(f);
  grdUserRensho_->setObjectName(QStringLiteral("grdUserRensho"));
  // Follows the column widths of InitRenshoGrid: 780 + 2420 + 2820 + 60 = 6080.
  Place(grdUserRensho_, 180, 360, 780 + 2 * 1210 + 3 * 940 + 60, 2760);
}

// One title row and one value row. Column 0 holds the unit of the value, and columns 1 to 5 hold
// one bet kind each. The drop-down lists and values are left to cboChoice_Click because they
// depend on the chosen rule.
void frmYosoCustomaize::InitChoiceGrid() {
  vt::FlexGrid& g = *grdChoice_;
  basYosoCustomaize::BeginEditGrid(g, 2, 6, 1, 1, vt::flexScrollBarNone);
  g.SetColWidth(0, 780);
  for (int c = 0; c < 6; ++c) {
    if (c > 0) {
      g.SetColWidth(c, 900);
      g.SetTextMatrix(0, c, basYosoCustomaize::GetColumnTitle(c));
    }
    g.SetColAlignment(c, vt::flexAlignCenterCenter);
  }
  g.Select(1, 1);
  g.SetRedraw(true);
}

// One title row and 24 venue rows, so that the row number is the venue number throughout page 5.
void frmYosoCustomaize::InitUseGrid() {
  vt::FlexGrid& g = *grdUseTheory_;
  basYosoCustomaize::BeginEditGrid(g, 25, 2, 1, 0, vt::flexScrollBarVertical);
  g.SetColWidth(0, 900);
  g.SetColWidth(1, 2810);
  g.SetColAlignment(0, vt::flexAlignCenterCenter);
  g.SetColAlignment(1, vt::flexAlignLeftCenter);
  g.SetTextMatrix(0, 1, QStringLiteral("適用予想セオリー"));
  g.Select(0, 0, 0, 1);
  g.SetCellAlignment(vt::flexAlignCenterCenter);
  for (int jyo = 1; jyo <= 24; ++jyo) g.SetTextMatrix(jyo, 0, basData::GetJyoName(jyo));
  // Selects cells of the venue column to colour them. The handler that turns the cursor away from
  // this column is connected further down, after this formatting.
  g.Select(1, 0, 24, 0);
  g.SetCellBackColor(vt::kSysButtonFace);
  g.Select(1, 1);
  g.SetRedraw(true);
  // The venue column is not edited: the theory cell of its row is taken.
  connect(&g, &vt::FlexGrid::BeforeRowColChange, this, [this](int, int, int r, int c, bool* cancel) {
    // Leaves the title row alone, as well as moves made while redrawing is off. The Select below
    // goes to column 1, so a nested call of this handler would return here and not loop.
    if (!grdUseTheory_->Redraw() || c != 0 || r < 1) return;
    *cancel = true;
    grdUseTheory_->Select(r, 1);
  });
  // The bulk button copies the first venue's cell, so its state has to follow edits of the grid.
  connect(&g, &vt::FlexGrid::CellChanged, this, [this] { UpdateUseAllSet(); });
}

// One title row and eight rows, one for each ticket of a bet kind. Row r and column c match
// element r - 1 of the patterns of the bet kind in kColumnRensho[c - 1].
void frmYosoCustomaize::InitRenshoGrid() {
  vt::FlexGrid& g = *grdUserRensho_;
  basYosoCustomaize::BeginEditGrid(g, 9, 6, 1, 1, vt::flexScrollBarNone);
  static constexpr int kWidths[6] = {780, 1210, 1210, 940, 940, 940};
  for (int c = 0; c < 6; ++c) {
    g.SetColWidth(c, kWidths[c]);
    g.SetColAlignment(c, vt::flexAlignCenterCenter);
    if (c == 0) continue;
    g.SetTextMatrix(0, c, basYosoCustomaize::GetColumnTitle(c));
    // Each column gets its own list, because the patterns on offer depend on the bet kind.
    g.SetColComboList(c, basYosoCustomaize::GetPatternComboList(kColumnRensho[static_cast<size_t>(c - 1)]));
  }
  for (int r = 1; r <= 8; ++r) g.SetTextMatrix(r, 0, QStringLiteral("%1点目").arg(r));
  g.Select(1, 1);
  g.SetRedraw(true);
}

// ============================================================== settings

void frmYosoCustomaize::ShowSettings(const basData::PredictionSettings& s) {
  // A method the program does not have (a settings file edited by hand)
  // shows the soft one.
  const int mode = s.intDefaultMode >= 1 && s.intDefaultMode <= static_cast<int>(optYosoMode_.size())
                       ? s.intDefaultMode
                       : 1;
  // The radio buttons count from 0 and the methods from 1: mode 2 checks optYosoMode_[1]. The
  // others in the frame are unchecked by Qt.
  optYosoMode_[static_cast<size_t>(mode - 1)]->setChecked(true);
  // A default-constructed PredictionSettings supplies the fallback, so the defaults are not
  // repeated in this dialog.
  SetListIndex(cboYosoRensho_, s.intDefaultView, basData::PredictionSettings{}.intDefaultView);
  txtYosoJyogai_->setText(QString::number(s.intInvalidPercent));
  chkYosoSTenji_->setChecked(s.intStartExhibition == 1);
  for (size_t n = 0; n < 5; ++n) txtInvalidFactor_[n]->setText(QString::number(s.intInvalidFactor[n]));
  chkAdjustWeight_->setChecked(s.intAdjustWeight == 1);
  SetListIndex(cboUseData_, s.intUseData, basData::PredictionSettings{}.intUseData);
  SetListIndex(cboIndicator_, s.intDefaultIndicator, basData::PredictionSettings{}.intDefaultIndicator);
  {
    // The signal is held back so that the handler runs once, by the direct call below. That call
    // is needed anyway, since no signal comes when the index stays the same.
    const QSignalBlocker block(cboChoice_);
    SetListIndex(cboChoice_, s.intChoice, basData::PredictionSettings{}.intChoice);
  }
  // Has to come before the loop: it fills the grid with the start values of the rule, which the
  // loop then replaces with the stored ones. In the reverse order the stored values would be lost.
  cboChoice_Click();
  // Read from the list and not from s.intChoice, because SetListIndex may have replaced an invalid
  // number by the default.
  const int choice = cboChoice_->currentIndex() + 1;
  for (int c = 1; c <= 5; ++c) {
    // The grid columns have their own order, while the arrays are indexed by bet kind number less
    // 1. A column whose kind is 4 uses element 3. ReadSettings makes the same conversion.
    const auto kind = static_cast<size_t>(kColumnRensho[static_cast<size_t>(c - 1)] - 1);
    if (choice == 1 || choice == 2) grdChoice_->SetTextMatrix(1, c, QString::number(s.intChoiceValue[kind]));
    for (int r = 1; r <= 8; ++r) {
      grdUserRensho_->SetTextMatrix(r, c,
                                    QString::number(s.intUserPatterns[kind][static_cast<size_t>(r - 1)]));
    }
  }
}

// Starts from the stored settings, so a field without a control here keeps its value. The number
// boxes must have been checked before: toInt() turns text that is no number into 0 without a sign
// of failure.
basData::PredictionSettings frmYosoCustomaize::ReadSettings() const {
  basData::PredictionSettings s = basData::GetPredictionSettings();
  for (size_t i = 0; i < optYosoMode_.size(); ++i) {
    if (optYosoMode_[i]->isChecked()) s.intDefaultMode = static_cast<qint16>(i + 1);
  }
  s.intDefaultView = static_cast<qint16>(cboYosoRensho_->currentIndex() + 1);
  s.intInvalidPercent = static_cast<qint16>(txtYosoJyogai_->text().toInt());
  s.intStartExhibition = chkYosoSTenji_->isChecked() ? 1 : 0;
  for (size_t n = 0; n < 5; ++n)
    s.intInvalidFactor[n] = static_cast<qint16>(txtInvalidFactor_[n]->text().toInt());
  s.intAdjustWeight = chkAdjustWeight_->isChecked() ? 1 : 0;
  s.intUseData = static_cast<qint16>(cboUseData_->currentIndex() + 1);
  s.intDefaultIndicator = static_cast<qint16>(cboIndicator_->currentIndex() + 1);
  s.intChoice = static_cast<qint16>(cboChoice_->currentIndex() + 1);
  for (int c = 1; c <= 5; ++c) {
    const auto kind = static_cast<size_t>(kColumnRensho[static_cast<size_t>(c - 1)] - 1);
    // Under rule 3 the grid is hidden and holds no values of the user's, so it is not read.
    if (s.intChoice == 1 || s.intChoice == 2) {
      s.intChoiceValue[kind] = static_cast<qint16>(grdChoice_->TextMatrix(1, c).toInt());
    }
    for (int r = 1; r <= 8; ++r) {
      s.intUserPatterns[kind][static_cast<size_t>(r - 1)] =
          static_cast<qint16>(grdUserRensho_->TextMatrix(r, c).toInt());
    }
  }
  // Has to follow the loop, since it works from the patterns just read from page 6.
  if (s.intChoice == 3) basYosoCustomaize::SetChoiceValuesFromPatterns(s);
  return s;
}

// Runs when the user picks another rule and from ShowSettings. It puts the start values of the
// rule into the grid, so values entered under the previous rule are replaced.
void frmYosoCustomaize::cboChoice_Click() {
  vt::FlexGrid& g = *grdChoice_;
  const int choice = cboChoice_->currentIndex() + 1;
  const QString list = basYosoCustomaize::GetChoiceComboList(choice);
  const std::array<qint16, 5> values = basYosoCustomaize::GetChoiceStartValues(choice);
  g.SetRedraw(false);
  g.SetTextMatrix(1, 0, basYosoCustomaize::GetChoiceUnit(choice));
  for (int c = 1; c <= 5; ++c) {
    g.SetColComboList(c, list);
    g.SetTextMatrix(1, c, QString::number(values[static_cast<size_t>(c - 1)]));
  }
  g.SetRedraw(true);
  // An empty drop-down list marks the rule that has no values of its own, and the label takes the
  // place of the grid.
  const bool rule3 = list.isEmpty();
  g.setVisible(!rule3);
  lblChoice_->setVisible(rule3);
}

// ============================================================== pages

void frmYosoCustomaize::SelectNode(const QString& strKey) {
  for (QTreeWidgetItemIterator it(tvwTree_); *it != nullptr; ++it) {
    if ((*it)->data(0, kKeyRole).toString() == strKey) {
      // Qt sends no currentItemChanged for the item that is already current, so its page is shown
      // directly. A key that is not in the tree changes nothing.
      if (tvwTree_->currentItem() == *it) {
        ShowPage(*it);
      } else {
        tvwTree_->setCurrentItem(*it);
      }
      return;
    }
  }
}

void frmYosoCustomaize::ShowPage(QTreeWidgetItem* item) {
  // A null item counts as page 0, like a group node: all six pages are hidden and the hint label
  // appears.
  const int page = item != nullptr ? item->data(0, kPageRole).toInt() : 0;
  for (int i = 1; i <= 6; ++i) picContainer_[static_cast<size_t>(i - 1)]->setVisible(i == page);
  lblParentNode_->setVisible(page == 0);
}

bool frmYosoCustomaize::eventFilter(QObject* watched, QEvent* event) {
  // A number box that gets the focus has its whole text selected.
  if (event->type() == QEvent::FocusIn) {
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
      // Delayed until the event loop runs again, because the mouse click that gives the focus
      // would place the cursor and drop the selection. With the box as context, the call is
      // dropped if the box is gone by then.
      QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
  }
  // The event is passed on, so the box still handles its focus as usual.
  return QDialog::eventFilter(watched, event);
}

// ---- Page 4: the theory list ----

void frmYosoCustomaize::UpdateTheoryButtons() {
  // Positions in the theory list count from 1, and 0 means that no row is selected. edit_ decides
  // which positions may be deleted.
  const int position = lstYosoTheory_->currentRow() + 1;
  cmdTheorySetting_->setEnabled(position >= 1);
  cmdTheoryDelete_->setEnabled(edit_.CanDelete(position));
}

// The editor appends the new theory to edit_'s list, which is why back() gives its name. Selecting
// the new row updates the buttons through the list's signal. For a plain add, or a copy with no
// row selected, `from` is 0.
void frmYosoCustomaize::cmdTheoryAdd_Click(bool blnCopy) {
  try {
    const int from = blnCopy ? lstYosoTheory_->currentRow() + 1 : 0;
    if (!frmYosoTheory::ShowAdd(edit_.Theories(), from, this)) return;
    lstYosoTheory_->addItem(edit_.Theories().back().Name);
    lstYosoTheory_->setCurrentRow(lstYosoTheory_->count() - 1);
    SetUseTheoryCombo();
    // Marks the theory list as changed, so that cancelling asks first.
    edit_.SetChanged();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmYosoCustomaize::cmdTheorySetting_Click() {
  try {
    const int position = lstYosoTheory_->currentRow() + 1;
    if (position < 1 || !frmYosoTheory::ShowSetting(edit_.Theories(), position, this)) return;
    // The name may have been edited, so it is renewed in the list here and in the drop-down list
    // of page 5 by the next line.
    lstYosoTheory_->item(position - 1)->setText(basYosoCommon::TheoryAt(edit_.Theories(), position).Name);
    SetUseTheoryCombo();
    edit_.SetChanged();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// Deletes a theory in edit_, in the list and in the table of page 5. The order keeps the three in
// step: the grid is stored first, then the theory goes, then the grid is loaded again.
void frmYosoCustomaize::cmdTheoryDelete_Click() {
  try {
    const int position = lstYosoTheory_->currentRow() + 1;
    if (!edit_.CanDelete(position)) return;
    const QString name = basYosoCommon::TheoryAt(edit_.Theories(), position).Name;
    if (frmMsgBox::ShowForm(u'\'' + name + QStringLiteral("' を削除してもよろしいですか？"),
                            vbOKCancel | vbExclamation) != vbOK) {
      return;
    }
    // Brings cells edited in the grid into the table before DeleteTheory works on it; otherwise
    // the later LoadUseGrid would discard them.
    StoreUseGrid();
    const bool blnCleared = edit_.DeleteTheory(position);
    // takeItem hands the item over to the caller, who has to delete it. The row change it may
    // signal finds edit_ already without the theory.
    delete lstYosoTheory_->takeItem(position - 1);
    lstYosoTheory_->setCurrentRow(-1);
    SetUseTheoryCombo();
    // Must not be preceded by another StoreUseGrid, which would write the numbers from before the
    // deletion back into the table.
    LoadUseGrid();
    UpdateTheoryButtons();
    cmdTheoryAdd_->setFocus(Qt::OtherFocusReason);
    if (blnCleared) {
      frmMsgBox::ShowForm(
          QStringLiteral("予想セオリーが削除されたため、[予想セオリー適用] ページの設定も削除されました。\r\n"
                         "[予想セオリー適用] ページで再設定を行ってください。"),
          vbInformation);
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// ---- Page 5: the automatic theory table ----

int frmYosoCustomaize::SelectedRule() const {
  // Reverses the list order: position 1 gives rule 4 and position 4 gives rule 1. 0 means that
  // nothing is selected.
  const int position = cboUseSTenji_->currentIndex() + 1;
  return position >= 1 ? 5 - position : 0;
}

int frmYosoCustomaize::SelectedGrade() const { return cboUseGrade_->currentIndex() + 1; }

// Writes to the part named by intShownRule_ and intShownGrade_, not to the one selected in the
// lists, which may already have moved on. An empty cell becomes 0, the table's mark for no theory.
void frmYosoCustomaize::StoreUseGrid() {
  if (intShownRule_ == 0 || intShownGrade_ == 0) return;
  for (int jyo = 1; jyo <= 24; ++jyo) {
    edit_.SetCell(intShownRule_, intShownGrade_, jyo,
                  static_cast<qint16>(grdUseTheory_->TextMatrix(jyo, 1).toInt()));
  }
}

void frmYosoCustomaize::LoadUseGrid() {
  if (intShownRule_ == 0 || intShownGrade_ == 0) return;
  vt::FlexGrid& g = *grdUseTheory_;
  g.SetRedraw(false);
  for (int jyo = 1; jyo <= 24; ++jyo) {
    const qint16 theory = edit_.Cell(intShownRule_, intShownGrade_, jyo);
    // 0 is shown as an empty cell, and StoreUseGrid turns it back into 0.
    g.SetTextMatrix(jyo, 1, theory == 0 ? QString() : QString::number(theory));
  }
  g.SetRedraw(true);
  UpdateUseAllSet();
}

// The old part is stored before the two fields change. If they changed first, the cells on screen
// would be written into the newly chosen part.
void frmYosoCustomaize::UseSelection_Change() {
  StoreUseGrid();
  intShownRule_ = SelectedRule();
  intShownGrade_ = SelectedGrade();
  LoadUseGrid();
}

// Has to be called after each change of the theory list, since the cells hold theory numbers and
// the drop-down list is built from that list.
void frmYosoCustomaize::SetUseTheoryCombo() { grdUseTheory_->SetColComboList(1, edit_.GetComboList()); }

void frmYosoCustomaize::UpdateUseAllSet() {
  // Row 1 is the source of the bulk setting, so it must hold a theory; an empty cell reads as 0
  // and disables the button.
  cmdUseAllSet_->setEnabled(grdUseTheory_->TextMatrix(1, 1).toInt() >= 1);
}

void frmYosoCustomaize::cmdUseAllSet_Click() {
  if (frmMsgBox::ShowForm(QStringLiteral("[桐生] レース場に選択されている設定で全場を設定します。\r\n"
                                         "実行してもよろしいですか？"),
                          vbOKCancel | vbExclamation) != vbOK) {
    return;
  }
  const QString first = grdUseTheory_->TextMatrix(1, 1);
  // Changes the grid alone. The table gets the values at the next StoreUseGrid, on a change of
  // selection, a deletion or OK.
  for (int jyo = 2; jyo <= 24; ++jyo) grdUseTheory_->SetTextMatrix(jyo, 1, first);
}

void frmYosoCustomaize::cmdUseDefault_Click() {
  if (intShownRule_ == 0 || intShownGrade_ == 0) return;
  if (frmMsgBox::ShowForm(u'\'' + cboUseSTenji_->currentText() + QStringLiteral("' の '") +
                              cboUseGrade_->currentText() +
                              QStringLiteral("' を\r\n初期設定に戻します。設定してもよろしいですか？"),
                          vbOKCancel | vbExclamation) != vbOK) {
    return;
  }
  // Covers the shown rule and grade; the other parts of the table stay as they are. The array
  // counts from 0, so venue 1 takes row[0].
  const std::array<qint16, 24> row = clsTheoryEdit::GetDefaultRow(intShownRule_, intShownGrade_);
  for (int jyo = 1; jyo <= 24; ++jyo) {
    grdUseTheory_->SetTextMatrix(jyo, 1, QString::number(row[static_cast<size_t>(jyo - 1)]));
  }
}

// Expects the grid to be stored already, because it searches edit_ and not the cells on screen. At
// a blank cell it brings that cell into view and throws, which ends the OK handling.
void frmYosoCustomaize::CheckUseTheory() {
  const clsTheoryEdit::CellRef blank = edit_.FindBlankCell();
  if (blank.Rule == 0) return;
  // The inverse of SelectedRule: rule 4 gives index 0 and rule 1 gives index 3. Setting the two
  // lists runs UseSelection_Change, so the grid shows the right part before the cell is selected.
  cboUseSTenji_->setCurrentIndex(4 - blank.Rule);
  cboUseGrade_->setCurrentIndex(blank.Grade - 1);
  grdUseTheory_->Select(blank.Jyo, 1);
  grdUseTheory_->ShowCell(blank.Jyo, 1);
  grdUseTheory_->setFocus(Qt::OtherFocusReason);
  vt::Raise(vt::ErrInput, QStringLiteral("適用する予想セオリーが設定されていません。"));
}

// ============================================================== buttons

void frmYosoCustomaize::cmdDefault_Click() {
  if (frmMsgBox::ShowForm(
          QStringLiteral("全ての設定をソフトの初期設定に戻します。\r\n設定してもよろしいですか？"),
          vbOKCancel | vbExclamation) != vbOK) {
    return;
  }
  try {
    ShowSettings(basData::PredictionSettings{});
    // The table is replaced directly and then loaded. Storing the grid in between would put the
    // old cells over the defaults. Nothing is saved until OK, and the theory list itself is not
    // reset here.
    edit_.SetDefaultTable();
    LoadUseGrid();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmYosoCustomaize::cmdOK_Click() {
  try {
    vt::BusyCursor busy;
    // Comes first so that the last edits on page 5 are part of both the check and the saved table.
    StoreUseGrid();
    // Each page is opened before its check, so that the control at fault is visible and can take
    // the focus when the check throws.
    SelectNode(QStringLiteral("COMMON1"));
    basFunction::CheckNumericText(*txtYosoJyogai_, 0, 100);
    SelectNode(QStringLiteral("COMMON2"));
    for (QLineEdit* box : txtInvalidFactor_) basFunction::CheckNumericText(*box, 0, 999);
    SelectNode(QStringLiteral("USER2"));
    CheckUseTheory();
    SelectNode(QStringLiteral("USER3"));
    // Read after the number boxes have passed, which ensures that the conversions to integers and
    // to 16 bits keep the entered values.
    const basData::PredictionSettings s = ReadSettings();
    const basYosoCustomaize::GridFault fault = basYosoCustomaize::CheckPatterns(s);
    // Row 0 is the title row and stands for no fault.
    if (fault.Row != 0) {
      grdUserRensho_->Select(fault.Row, fault.Col);
      grdUserRensho_->setFocus(Qt::OtherFocusReason);
      vt::Raise(vt::ErrInput, fault.Message);
    }

    // Comes after all the checks, so a rejected entry is caught before anything is written.
    basYosoCustomaize::SaveCustomSettings(s, edit_.Theories(), edit_.Table());
    // The theory in force follows its entry in the edited list; a deleted one
    // gives way to the automatic choice.
    if (basData::intYosoTheory >= 2) {
      // intYosoTheory is 1 for the automatic choice and otherwise the list position plus 1. Value
      // 4 means position 3; if an earlier theory was deleted, CurrentPosition gives 2 and the
      // value becomes 3.
      const int position = edit_.CurrentPosition(basData::intYosoTheory - 1);
      basData::intYosoTheory = static_cast<qint16>(position >= 1 ? position + 1 : 1);
    }
  } catch (...) {
    // Nothing was written: the dialog stays open with what was entered.
    basModule::ShowErrorMessage();
    return;
  }
  // Set once saving has succeeded. A failure while the open views are cleared is reported below
  // but does not change the result.
  blnOK_ = true;
  // Takes the dialog off the screen and lets pending events run before the open views are cleared.
  hide();
  vt::DoEvents();
  try {
    // Their results were computed with the old settings.
    ChildNotices::ClearPredictionResults();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  // Ends the dialog even when clearing the views failed, because the settings are already stored.
  done(QDialog::Accepted);
}

void frmYosoCustomaize::cmdLearn_Click() {
  try {
    if (!frmYosoLearn::ShowDialog(this)) return;
    // The shell makes its session anew with the model put in force; the
    // open views of the learned method predicted with the model before.
    if (learned_) learned_();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmYosoCustomaize::reject() {
  // The question depends on edit_ alone; when it reports no change, edits on the other pages are
  // dropped without asking. Returning without the base call keeps the dialog open.
  if (edit_.Changed() &&
      frmMsgBox::ShowForm(QStringLiteral("[予想セオリー登録] ページで行った操作もキャンセルされます。\r\n"
                                         "キャンセルしますか？"),
                          vbYesNo | vbExclamation) != vbYes) {
    return;
  }
  QDialog::reject();
}
