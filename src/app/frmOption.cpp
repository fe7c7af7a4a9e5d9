/*
 * Edits the program's options, held as globals in basData, on six pages chosen in a tree. The
 * constructor builds the pages and LoadOptionControls copies the globals into the controls; until
 * OK is clicked only controls change, so cancelling has nothing to undo. OK validates, prepares
 * the data folder, switches the database when needed, stores the controls with SaveOptionControls
 * and writes the settings, putting the former values back when a step raises; the daily update
 * follows last. A plain list is stored as its position counted from 1, while months and the odds
 * value are stored as numbers.
 */
#include "app/frmOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <iterator>

#include "app/dailyupdate.h"
#include "app/datafolders.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "data/opendatabase.h"
#include "platform/atomicfile.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/learn/inforce.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// The pages' place beside the tree.
constexpr int kPageLeft = 2760, kPageTop = 120, kPageWidth = 7560, kPageHeight = 4560;

QLabel* Label(const QString& text, QWidget* parent, int left, int top, int width = 1800) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(Px(left), Px(top), Px(width), Px(300));
  return l;
}

QComboBox* List(const QString& name, const QStringList& entries, QWidget* parent, int left, int top,
                int width) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(entries);
  c->setGeometry(Px(left), Px(top), Px(width), Px(330));
  return c;
}

QLineEdit* Box(const QString& name, QWidget* parent, int left, int top, int width) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(name);
  t->setGeometry(Px(left), Px(top), Px(width), Px(330));
  return t;
}

QPushButton* Dots(const QString& name, QWidget* parent, int left, int top) {
  auto* b = new QPushButton(u"..."_s, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  // The button is 30 units taller than a path box, 360 against 330, so it starts 15 higher to stay
  // centred on it: a box at 570 gets its button at 555.
  b->setGeometry(Px(left), Px(top - 15), Px(420), Px(360));
  return b;
}

QCheckBox* Check(const QString& name, const QString& text, QWidget* parent, int left, int top,
                 int width = 3000) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  c->setGeometry(Px(left), Px(top), Px(width), Px(300));
  return c;
}

QGroupBox* Frame(const QString& title, QWidget* parent, int left, int top, int width, int height) {
  auto* f = new QGroupBox(title, parent);
  f->setGeometry(Px(left), Px(top), Px(width), Px(height));
  return f;
}

// A check box titling a frame that holds a labelled path box and its "..."
// button.
struct PathFrame {
  QCheckBox* check;
  QLabel* label;
  QLineEdit* box;
  QPushButton* dots;
};
PathFrame CheckedPathFrame(QWidget* page, int top, const QString& strCheck, const QString& strCaption,
                           const QString& strLabel, const QString& strBox, const QString& strDots) {
  // The frame starts 120 below the check box, so that the box sits on the frame's top edge like a
  // title: for `top` 2040 the box covers 2040 to 2340 and the frame begins at 2160. The check box
  // belongs to the page and is raised above the frame; label, path box and button belong to the
  // frame, and their coordinates count from it.
  QGroupBox* fra = Frame(QString(), page, 120, top + 120, 7320, 1260);
  PathFrame f;
  f.check = Check(strCheck, strCaption, page, 240, top, 3600);
  f.check->raise();
  f.label = Label(strLabel, fra, 120, 330, 4000);
  f.box = Box(strBox, fra, 120, 660, 6600);
  f.dots = Dots(strDots, fra, 6780, 660);
  return f;
}

QStringList Numbers(int n) {
  QStringList out;
  for (int i = 1; i <= n; ++i) out << QString::number(i);
  return out;
}

// A list's stored position (from 1); a position outside the list fails.
void SetPosition(QComboBox* list, int intValue) {
  // Stored positions count from 1, the combo box from 0. A 0 or a number past the end raises
  // instead of leaving the list blank.
  if (intValue < 1 || intValue > list->count()) vt::RaiseSubscript();
  list->setCurrentIndex(intValue - 1);
}
// The reverse of SetPosition: the first entry gives 1, and a list with nothing chosen gives 0.
int Position(const QComboBox* list) { return list->currentIndex() + 1; }

// The values of a ticket worth picking that the list offers, in hundredths.
constexpr int kOddsValues[] = {80, 90, 100, 110, 120, 130, 150, 200};
QStringList OddsValueEntries() {
  QStringList out;
  // Dividing by 100.0 keeps the fraction, so 110 becomes the entry 1.10. The entries stand in the
  // order of kOddsValues, which SetOddsValue and OddsValue rely on to go between index and value.
  for (int v : kOddsValues) out << vt::Format(v / 100.0, u"0.00"_s);
  return out;
}
// A value not offered (set outside the dialog) shows as the default 1.00.
void SetOddsValue(QComboBox* list, int intValue) {
  // Index 2 is the 100 of kOddsValues; a value inserted before it would move the default.
  int index = 2;
  for (size_t i = 0; i < std::size(kOddsValues); ++i) {
    if (kOddsValues[i] == intValue) index = static_cast<int>(i);
  }
  list->setCurrentIndex(index);
}
int OddsValue(const QComboBox* list) { return kOddsValues[static_cast<size_t>(list->currentIndex())]; }

// A span stored above 0 is chosen by its text.
void SetSpan(QComboBox* span, int intValue) {
  // For 0 the list keeps what SpanListClick put there, the proposal or nothing. A number the list
  // does not offer raises, such as 30 in a list of 24 months.
  if (intValue <= 0) return;
  const int i = span->findText(QString::number(intValue));
  if (i < 0) vt::RaiseSubscript();
  span->setCurrentIndex(i);
}
// A disabled span keeps 0.
int Span(const QComboBox* span) { return span->isEnabled() ? span->currentText().toInt() : 0; }

int Ticked(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

// Shared by the link lists of page 3 and page 4.
const QString kRacerLinkEntries[] = {u"リンク元のデータと同じ期間を集計する"_s,
                                     u"通常表示と同じ設定 （上の設定を使用）"_s};

}  // namespace

// ------------------------------------------------------------------ window

frmOption::frmOption(QWidget* parent) : QDialog(parent) {
  vt::BusyCursor busy;
  setObjectName(u"frmOption"_s);
  setWindowTitle(u"オプション"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(10440), Px(5400));

  tvwOption_ = new QTreeWidget(this);
  tvwOption_->setObjectName(u"tvwOption"_s);
  tvwOption_->setGeometry(Px(120), Px(120), Px(2520), Px(4560));
  tvwOption_->header()->hide();
  auto* root = new QTreeWidgetItem(tvwOption_, {u"オプションの設定"_s});
  root->setData(0, Qt::UserRole, u"OPTION"_s);
  // The order has to match that of the pages, since ShowPage takes a node's position under the
  // root as its page number.
  const QString nodes[6] = {u"全般"_s, u"データ"_s, u"選手表示"_s, u"MB表示"_s, u"オッズ表示"_s, u"印刷"_s};
  for (int i = 0; i < 6; ++i) {
    auto* node = new QTreeWidgetItem(root, {nodes[i]});
    node->setData(0, Qt::UserRole, u"OPTION%1"_s.arg(i + 1));
  }
  root->setExpanded(true);

  lblHint_ =
      Label(u"左のツリーで下層の項目を選択してください。"_s, this, kPageLeft + 240, kPageTop + 240, 5000);
  lblHint_->setObjectName(u"lblHint"_s);
  // The pages lie on one another in the same place, over the hint label made before them. They
  // start hidden, and ShowPage brings up one at a time.
  for (size_t i = 0; i < fraPage_.size(); ++i) {
    fraPage_[i] = new QWidget(this);
    fraPage_[i]->setObjectName(u"fraPage%1"_s.arg(i + 1));
    fraPage_[i]->setGeometry(Px(kPageLeft), Px(kPageTop), Px(kPageWidth), Px(kPageHeight));
    fraPage_[i]->setAutoFillBackground(true);
    fraPage_[i]->hide();
  }
  BuildPage1();
  BuildPage2();
  BuildPage3();
  BuildPage4();
  BuildPage5();
  BuildPage6();

  auto* cmdDefault = new QPushButton(u"初期設定"_s, this);
  cmdDefault->setObjectName(u"cmdDefault"_s);
  cmdDefault->setAutoDefault(false);
  cmdDefault->setGeometry(Px(120), Px(4860), Px(1215), Px(375));
  auto* cmdOK = new QPushButton(u"OK"_s, this);
  cmdOK->setObjectName(u"cmdOK"_s);
  // Enter goes to OK; the dialog's other push buttons have autoDefault off, as they would
  // otherwise take Enter over while focused.
  cmdOK->setDefault(true);
  cmdOK->setGeometry(Px(7785), Px(4860), Px(1215), Px(375));
  auto* cmdCancel = new QPushButton(u"キャンセル"_s, this);
  cmdCancel->setObjectName(u"cmdCancel"_s);
  cmdCancel->setAutoDefault(false);
  cmdCancel->setGeometry(Px(9105), Px(4860), Px(1215), Px(375));
  connect(cmdDefault, &QPushButton::clicked, this, &frmOption::cmdDefault_Click);
  connect(cmdOK, &QPushButton::clicked, this, &frmOption::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  connect(tvwOption_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { ShowPage(node); });
  // Collapsing the root hides the page nodes, so the page shown gives way to the root's hint.
  connect(tvwOption_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) { ShowPage(node); });

  // Comes after the pages are built, as it writes into their controls. A stored position out of
  // range raises from here and so out of the constructor.
  LoadOptionControls();
  SelectPage(1);
}

void frmOption::BuildPage1() {
  QWidget* p = fraPage_[0];
  Label(u"Vantorel データ フォルダー"_s, p, 240, 240, 4000);
  txtFolderData_ = Box(u"txtFolderData"_s, p, 240, 570, 6600);
  auto* cmdFolderData = Dots(u"cmdFolderData"_s, p, 6900, 570);
  Label(u"データベース ファイルの指定"_s, p, 240, 1140, 4000);
  txtDatabase1_ = Box(u"txtDatabase1"_s, p, 240, 1470, 6600);
  auto* cmdDatabase1 = Dots(u"cmdDatabase1"_s, p, 6900, 1470);

  const PathFrame sub =
      CheckedPathFrame(p, 2040, u"chkDatabase2"_s, u"前夜版のデータベースも使用する"_s,
                       u"データベース ファイルの指定"_s, u"txtDatabase2"_s, u"cmdDatabase2"_s);
  chkDatabase2_ = sub.check;
  lblDatabase2_ = sub.label;
  txtDatabase2_ = sub.box;
  cmdDatabase2_ = sub.dots;

  connect(cmdFolderData, &QPushButton::clicked, this, [this] { cmdFolder_Click(txtFolderData_); });
  connect(cmdDatabase1, &QPushButton::clicked, this, [this] { cmdDatabase_Click(txtDatabase1_); });
  connect(cmdDatabase2_, &QPushButton::clicked, this, [this] { cmdDatabase_Click(txtDatabase2_); });
  // A click sends this signal but setChecked does not, so LoadOptionControls and SetDefaults call
  // the handler themselves.
  connect(chkDatabase2_, &QCheckBox::clicked, this, &frmOption::chkDatabase2_Click);
}

void frmOption::BuildPage2() {
  QWidget* p = fraPage_[1];
  const PathFrame photo =
      CheckedPathFrame(p, 120, u"chkPhoto"_s, u"選手の写真画像を使用する"_s, u"画像の保存フォルダー"_s,
                       u"txtPhotoFolder"_s, u"cmdPhotoFolder"_s);
  chkPhoto_ = photo.check;
  lblPhotoFolder_ = photo.label;
  txtPhotoFolder_ = photo.box;
  cmdPhotoFolder_ = photo.dots;

  Label(u"データ更新の確認"_s, p, 240, 1740);
  cboCheckServer_ =
      List(u"cboCheckServer"_s, {u"起動時にデータ配信サーバーへ接続して確認する"_s, u"起動時に確認しない"_s},
           p, 2100, 1710, 5280);
  Label(u"インポート後の処理"_s, p, 240, 2280);
  cboAfterImport_ =
      List(u"cboAfterImport"_s, {u"データ ファイルを削除する"_s, u"データ ファイルを削除しない"_s}, p, 2100,
           2250, 5280);
  Label(u"直前データの入力"_s, p, 240, 2820);
  cboAutoInput_ = List(
      u"cboAutoInput"_s,
      {u"[ネット入力] を実行する"_s, u"[ネット入力] を実行してダイアログを閉じる"_s, u"何も実行しない"_s}, p,
      2100, 2790, 5280);
  Label(u"[女子戦] の集計"_s, p, 240, 3360);
  cboAllWoman_ = List(u"cboAllWoman"_s,
                      {u"開催に出場する選手が全て女子の場合"_s, u"レースに出走する選手が全て女子の場合"_s}, p,
                      2100, 3330, 5280);
  // Not stored with the other options: the tick is loaded from dailyupdate::IsEnabled() and
  // carried out by ApplyDailyUpdate.
  chkDailyUpdate_ = Check(u"chkDailyUpdate"_s, u"毎日自動で更新する （公式データを 22:30 に取り込む）"_s, p,
                          240, 3900, 5880);
  vt::WidenToText(chkDailyUpdate_);

  connect(cmdPhotoFolder_, &QPushButton::clicked, this, [this] { cmdFolder_Click(txtPhotoFolder_); });
  connect(chkPhoto_, &QCheckBox::clicked, this, &frmOption::chkPhoto_Click);
}

void frmOption::BuildPage3() {
  QWidget* p = fraPage_[2];
  QGroupBox* normal = Frame(u"選手情報の初期表示"_s, p, 120, 120, 7320, 2280);
  Label(u"通常表示"_s, normal, 240, 390, 1200);
  cboRacerNormal_ =
      List(u"cboRacerNormal"_s,
           {u"最新の期別成績データを表示する"_s, u"最新の成績を集計する"_s, u"今期の成績を集計する"_s},
           normal, 1440, 360, 3720);
  cboRacerNormalSpan_ = List(u"cboRacerNormalSpan"_s, Numbers(24), normal, 5280, 360, 720);
  lblRacerNormalSpan_ = Label(u"ヶ月間"_s, normal, 6090, 390, 900);
  Label(u"リンク表示"_s, normal, 240, 930, 1200);
  cboRacerLink_ =
      List(u"cboRacerLink"_s, {kRacerLinkEntries[0], kRacerLinkEntries[1]}, normal, 1440, 900, 4560);
  auto* explain = new QLabel(normal);
  explain->setObjectName(u"lblRacerExplain"_s);
  explain->setGeometry(Px(240), Px(1380), Px(6840), Px(780));
  explain->setWordWrap(true);
  explain->setText(
      u"通常表示とは、[選手リスト] ウィンドウで選手を選択して表示する方法です。\n"
      u"リンク表示とは、他のウィンドウで選手名をクリックすることにより、表示する方法です。"_s);

  QGroupBox* history = Frame(u"選手戦歴の初期表示"_s, p, 120, 2520, 7320, 900);
  Label(u"通常表示"_s, history, 240, 390, 1200);
  cboRacerHistory_ =
      List(u"cboRacerHistory"_s, {u"選手情報の成績集計期間を表示する"_s, u"最新の戦歴を表示する"_s}, history,
           1440, 360, 3720);
  cboRacerHistorySpan_ = List(u"cboRacerHistorySpan"_s, Numbers(24), history, 5280, 360, 720);
  lblRacerHistorySpan_ = Label(u"ヶ月間"_s, history, 6090, 390, 900);

  auto* cmdDefault = new QPushButton(u"初期設定"_s, p);
  cmdDefault->setObjectName(u"cmdDefaultPage3"_s);
  cmdDefault->setAutoDefault(false);
  cmdDefault->setGeometry(Px(6225), Px(3600), Px(1215), Px(375));
  connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefaultPage_Click(3); });

  auto span = [this](QComboBox* list, QComboBox* spanList, QLabel* label) {
    // Copies the three pointers, as the parameters of `span` are gone by the time a signal comes.
    auto handler = [=, this] { SpanListClick(list, spanList, label, u"6"_s); };
    // This signal covers changes made in code too; activated comes also when the user picks the
    // entry already shown, which puts the months back to the proposal. A real change by the user
    // runs the handler twice with the same result.
    connect(list, &QComboBox::currentIndexChanged, this, handler);
    connect(list, &QComboBox::activated, this, handler);
  };
  span(cboRacerNormal_, cboRacerNormalSpan_, lblRacerNormalSpan_);
  span(cboRacerHistory_, cboRacerHistorySpan_, lblRacerHistorySpan_);
}

void frmOption::BuildPage4() {
  QWidget* p = fraPage_[3];
  QGroupBox* normal = Frame(u"モーター・ボート情報の初期表示"_s, p, 120, 120, 7320, 2520);
  Label(u"通常表示"_s, normal, 240, 390, 1200);
  cboMBNormal_ = List(u"cboMBNormal"_s, {u"使用期間の全成績を集計する"_s, u"最新の成績を集計する"_s}, normal,
                      1440, 360, 3720);
  cboMBNormalSpan_ = List(u"cboMBNormalSpan"_s, Numbers(12), normal, 5280, 360, 720);
  lblMBNormalSpan_ = Label(u"ヶ月間"_s, normal, 6090, 390, 900);
  Label(u"リンク表示"_s, normal, 240, 930, 1200);
  cboMBLink_ = List(u"cboMBLink"_s, {kRacerLinkEntries[0], kRacerLinkEntries[1]}, normal, 1440, 900, 4560);
  auto* explain = new QLabel(normal);
  explain->setObjectName(u"lblMBExplain"_s);
  explain->setGeometry(Px(240), Px(1380), Px(6840), Px(1020));
  explain->setWordWrap(true);
  explain->setText(
      u"通常表示とは、[モーター (ボート) 選択] ダイアログで選択して表示する方法です。\n"
      u"リンク表示とは、他のウィンドウでモーター (ボート) のデータをクリックすることにより、\n"
      u"表示する方法です。"_s);

  QGroupBox* history = Frame(u"モーター・ボート戦歴の初期表示"_s, p, 120, 2760, 7320, 900);
  Label(u"通常表示"_s, history, 240, 390, 1200);
  cboMBHistory_ =
      List(u"cboMBHistory"_s, {u"Ｍ・Ｂ情報の成績集計期間を表示する"_s, u"使用期間の全戦歴を表示する"_s},
           history, 1440, 360, 3720);

  auto* cmdDefault = new QPushButton(u"初期設定"_s, p);
  cmdDefault->setObjectName(u"cmdDefaultPage4"_s);
  cmdDefault->setAutoDefault(false);
  cmdDefault->setGeometry(Px(6225), Px(3840), Px(1215), Px(375));
  connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefaultPage_Click(4); });

  // The history list has no months beside it on this page, so one handler for the upper list is
  // enough; it proposes 3 months instead of 6.
  auto handler = [this] { SpanListClick(cboMBNormal_, cboMBNormalSpan_, lblMBNormalSpan_, u"3"_s); };
  connect(cboMBNormal_, &QComboBox::currentIndexChanged, this, handler);
  connect(cboMBNormal_, &QComboBox::activated, this, handler);
}

void frmOption::BuildPage5() {
  QWidget* p = fraPage_[4];
  QGroupBox* view = Frame(u"オッズの初期表示"_s, p, 120, 120, 7320, 1740);
  Label(u"表示項目"_s, view, 240, 390, 1200);
  cboOddsView_ = List(u"cboOddsView"_s,
                      {u"通常オッズ"_s, u"人気順オッズ"_s, u"艇番別オッズ"_s, u"オッズ分析"_s, u"期待値"_s},
                      view, 1440, 360, 2400);
  Label(u"強調表示"_s, view, 240, 870, 1200);
  cboOddsHighlight_ = List(u"cboOddsHighlight"_s,
                           {u"なし"_s, u"予想目"_s, u"1番人気"_s, u"2番人気以内"_s, u"3番人気以内"_s,
                            u"4番人気以内"_s, u"5番人気以内"_s, u"6番人気以内"_s, u"7番人気以内"_s,
                            u"8番人気以内"_s, u"9番人気以内"_s, u"10番人気以内"_s},
                           view, 1440, 840, 2400);
  Label(u"取得間隔"_s, view, 240, 1350, 1200);
  // The position is stored, not the seconds: "60秒", second in the list, is stored as 2.
  cboOddsInterval_ =
      List(u"cboOddsInterval"_s, {u"手動更新"_s, u"60秒"_s, u"120秒"_s, u"180秒"_s}, view, 1440, 1320, 2400);
  // The value (the prediction's chance × the odds) from which the value
  // view colours a ticket and "投票選択" picks it.
  Label(u"期待値の基準"_s, view, 4200, 390, 1500);
  cboOddsValue_ = List(u"cboOddsValue"_s, OddsValueEntries(), view, 5700, 360, 1200);

  QGroupBox* select = Frame(u"予想目の初期選択"_s, p, 120, 1980, 7320, 1260);
  const QString kinds[5] = {u"２連勝単式"_s, u"２連勝複式"_s, u"拡大２連勝複式"_s, u"３連勝単式"_s,
                            u"３連勝複式"_s};
  for (int i = 0; i < 5; ++i) {
    // Bet kinds 4 and 5 on the upper row, 1 to 3 below them.
    const int row = i >= 3 ? 0 : 1;
    // For i = 3 and 4 this gives lefts 240 and 2220 at top 360; for i = 0, 1 and 2 it gives 240,
    // 2220 and 4200 at top 780. The names still count by kind, so i = 3 is chkOddsSelect4 and goes
    // with intOddsSelect[3].
    const int col = i >= 3 ? i - 3 : i;
    chkOddsSelect_[static_cast<size_t>(i)] =
        Check(u"chkOddsSelect%1"_s.arg(i + 1), kinds[i], select, 240 + col * 1980, 360 + row * 420, 1900);
  }
}

void frmOption::BuildPage6() {
  QWidget* p = fraPage_[5];
  QGroupBox* list = Frame(u"予想一覧の印刷"_s, p, 120, 120, 7320, 1080);
  chkPrintList3Rensho_ =
      Check(u"chkPrintList3Rensho"_s, u"３連単の予想を印刷する （チェックされていない場合は２連単を印刷）"_s,
            list, 240, 330, 5880);
  vt::WidenToText(chkPrintList3Rensho_);
  chkPrintListMark_ = Check(u"chkPrintListMark"_s, u"マーク設定選手に印を付ける"_s, list, 240, 690, 5880);
  QGroupBox* sheet = Frame(u"予想紙の印刷"_s, p, 120, 1320, 7320, 1080);
  chkPrintDataMemo_ = Check(u"chkPrintDataMemo"_s, u"選手のメモを印刷する"_s, sheet, 240, 330, 5880);
  chkPrintDataMark_ =
      Check(u"chkPrintDataMark"_s, u"マーク設定選手・モーター・ボートに印を付ける"_s, sheet, 240, 690, 5880);
  chkPrintColor_ = Check(u"chkPrintColor"_s, u"カラーで印刷を行う"_s, p, 240, 2580, 3000);
}

// ------------------------------------------------------------------ values

QString frmOption::FolderText(const QString& strFolder) {
  // The size test keeps the root folder: "/" stays as it is, while "/home/a/" becomes "/home/a".
  return strFolder.size() > 1 && strFolder.endsWith(u'/') ? strFolder.chopped(1) : strFolder;
}

QString frmOption::FolderValue(const QString& strText) {
  // Adds the closing slash that later joins rely on, such as strFolderData with "Download/" behind
  // it.
  return strText.endsWith(u'/') ? strText : strText + u'/';
}

void frmOption::CheckPathValue(const QString& strText, bool blnFolder) {
  // Has to come before the folder test: FolderValue would turn an empty text into "/", which
  // exists, and the check would pass.
  if (strText.isEmpty()) vt::Raise(vt::ErrInput, u"設定値が正しく入力されていません。"_s);
  if (blnFolder) {
    if (!QFileInfo(FolderValue(strText)).isDir())
      vt::Raise(vt::ErrInput, u"指定されたフォルダーが存在しません。"_s);
  } else if (!QFileInfo(strText).isFile()) {
    vt::Raise(vt::ErrInput, u"指定されたファイルが存在しません。"_s);
  }
}

void frmOption::LoadOptionControls() {
  using namespace basData;
  txtFolderData_->setText(FolderText(strFolderData));
  txtDatabase1_->setText(strDatabase);
  // Each box's handler runs, then a ticked box's path replaces the proposal.
  chkDatabase2_->setChecked(!strDatabaseSub.isEmpty());
  chkDatabase2_Click();
  if (!strDatabaseSub.isEmpty()) txtDatabase2_->setText(strDatabaseSub);
  chkPhoto_->setChecked(!strPhotoFolder.isEmpty());
  chkPhoto_Click();
  chkDailyUpdate_->setChecked(dailyupdate::IsEnabled());
  if (!strPhotoFolder.isEmpty()) txtPhotoFolder_->setText(FolderText(strPhotoFolder));

  SetPosition(cboCheckServer_, intCheckServer);
  SetPosition(cboAfterImport_, intAfterImport);
  SetPosition(cboAutoInput_, intAutoInput);
  SetPosition(cboAllWoman_, intAllWoman);

  SetPosition(cboRacerNormal_, intRacerNormal);
  // Has to run before SetSpan, whose number it would otherwise replace with the proposal: a stored
  // 12 first shows 6, then 12. SetPosition sets it off only when the index changes, so it is
  // called here in any case.
  SpanListClick(cboRacerNormal_, cboRacerNormalSpan_, lblRacerNormalSpan_, u"6"_s);
  SetSpan(cboRacerNormalSpan_, intRacerNormalSpan);
  SetPosition(cboRacerLink_, intRacerLink);
  SetPosition(cboRacerHistory_, intRacerHistory);
  SpanListClick(cboRacerHistory_, cboRacerHistorySpan_, lblRacerHistorySpan_, u"6"_s);
  SetSpan(cboRacerHistorySpan_, intRacerHistorySpan);

  SetPosition(cboMBNormal_, intMBNormal);
  SpanListClick(cboMBNormal_, cboMBNormalSpan_, lblMBNormalSpan_, u"3"_s);
  SetSpan(cboMBNormalSpan_, intMBNormalSpan);
  SetPosition(cboMBLink_, intMBLink);
  SetPosition(cboMBHistory_, intMBHistory);

  SetPosition(cboOddsView_, intOddsView);
  SetPosition(cboOddsHighlight_, intOddsHighlight);
  SetPosition(cboOddsInterval_, intOddsInterval);
  SetOddsValue(cboOddsValue_, intOddsValue);
  for (size_t i = 0; i < chkOddsSelect_.size(); ++i) chkOddsSelect_[i]->setChecked(intOddsSelect[i] != 0);

  chkPrintList3Rensho_->setChecked(intPrintListTrifecta != 0);
  chkPrintListMark_->setChecked(intPrintListMark != 0);
  chkPrintDataMemo_->setChecked(intPrintDataMemo != 0);
  chkPrintDataMark_->setChecked(intPrintDataMark != 0);
  chkPrintColor_->setChecked(intPrintColor != 0);
}

void frmOption::SaveOptionControls(qint32 lngUseDatabase) {
  using namespace basData;
  // The parameter hides the global of the same name, so the global needs its namespace here.
  basData::lngUseDatabase = lngUseDatabase;
  strFolderData = FolderValue(txtFolderData_->text());
  strDatabase = txtDatabase1_->text();
  // An empty path is how an unticked box is stored, and LoadOptionControls ticks the box again
  // only for a path that is not empty. The photo folder below works the same way.
  strDatabaseSub = chkDatabase2_->isChecked() ? txtDatabase2_->text() : QString();
  strPhotoFolder = chkPhoto_->isChecked() ? FolderValue(txtPhotoFolder_->text()) : QString();

  intCheckServer = Position(cboCheckServer_);
  intAfterImport = Position(cboAfterImport_);
  intAutoInput = Position(cboAutoInput_);
  intAllWoman = Position(cboAllWoman_);
  intRacerNormal = Position(cboRacerNormal_);
  // Months count only with the second entry of their list; with another entry the month list is
  // disabled and 0 is stored, which SetSpan passes over at the next loading.
  intRacerNormalSpan = Span(cboRacerNormalSpan_);
  intRacerLink = Position(cboRacerLink_);
  intRacerHistory = Position(cboRacerHistory_);
  intRacerHistorySpan = Span(cboRacerHistorySpan_);
  intMBNormal = Position(cboMBNormal_);
  intMBNormalSpan = Span(cboMBNormalSpan_);
  intMBLink = Position(cboMBLink_);
  intMBHistory = Position(cboMBHistory_);
  intOddsView = Position(cboOddsView_);
  intOddsHighlight = Position(cboOddsHighlight_);
  intOddsInterval = Position(cboOddsInterval_);
  intOddsValue = OddsValue(cboOddsValue_);
  for (size_t i = 0; i < chkOddsSelect_.size(); ++i) intOddsSelect[i] = Ticked(chkOddsSelect_[i]);
  intPrintListTrifecta = Ticked(chkPrintList3Rensho_);
  intPrintListMark = Ticked(chkPrintListMark_);
  intPrintDataMemo = Ticked(chkPrintDataMemo_);
  intPrintDataMark = Ticked(chkPrintDataMark_);
  intPrintColor = Ticked(chkPrintColor_);

  // Derived, not entered: it has to be set again after strFolderData so that the two stay in step.
  strFolderDownload = strFolderData + u"Download/"_s;
}

void frmOption::SetDefaults(int intPage) {
  switch (intPage) {
    case 1: {
      const QString folder = basFunction::GetDefaultDataFolder();
      txtFolderData_->setText(FolderText(folder));
      // Joined from `folder` itself and not from the box's text, from which FolderText has taken a
      // closing slash.
      txtDatabase1_->setText(folder + u"DezaZavo.mdb"_s);
      chkDatabase2_->setChecked(false);
      chkDatabase2_Click();
      break;
    }
    case 2:
      chkPhoto_->setChecked(true);
      // The handler goes first, as it enables the box but proposes the data folder in force; the
      // next line replaces that with the default data folder's path.
      chkPhoto_Click();
      txtPhotoFolder_->setText(basFunction::GetDefaultDataFolder() + u"Image"_s);
      cboCheckServer_->setCurrentIndex(1);
      cboAfterImport_->setCurrentIndex(0);
      cboAutoInput_->setCurrentIndex(2);
      cboAllWoman_->setCurrentIndex(0);
      break;
    case 3:
      cboRacerNormal_->setCurrentIndex(1);
      // Needed even when the list already stood at this entry: no change signal comes then, and
      // months set to 12 would stay instead of going back to 6.
      SpanListClick(cboRacerNormal_, cboRacerNormalSpan_, lblRacerNormalSpan_, u"6"_s);
      cboRacerLink_->setCurrentIndex(0);
      cboRacerHistory_->setCurrentIndex(0);
      SpanListClick(cboRacerHistory_, cboRacerHistorySpan_, lblRacerHistorySpan_, u"6"_s);
      break;
    case 4:
      cboMBNormal_->setCurrentIndex(0);
      // The first entry takes no months, so this disables the month list and blanks it; the
      // proposal is not used.
      SpanListClick(cboMBNormal_, cboMBNormalSpan_, lblMBNormalSpan_, u"3"_s);
      cboMBLink_->setCurrentIndex(0);
      cboMBHistory_->setCurrentIndex(0);
      break;
    case 5:
      cboOddsView_->setCurrentIndex(0);
      cboOddsHighlight_->setCurrentIndex(0);
      for (QCheckBox* c : chkOddsSelect_) c->setChecked(false);
      cboOddsInterval_->setCurrentIndex(1);
      SetOddsValue(cboOddsValue_, 100);
      break;
    case 6:
      chkPrintList3Rensho_->setChecked(true);
      chkPrintListMark_->setChecked(true);
      chkPrintDataMemo_->setChecked(true);
      chkPrintDataMark_->setChecked(true);
      chkPrintColor_->setChecked(false);
      break;
  }
}

// ------------------------------------------------------------------ events

void frmOption::ShowPage(QTreeWidgetItem* node) {
  // A child's position is its page; the root has none.
  const int page = node->parent() == nullptr ? 0 : node->parent()->indexOfChild(node) + 1;
  // Hiding them all first leaves at most one page visible, whichever was shown before. Page 0, the
  // root's, shows the hint instead.
  for (QWidget* f : fraPage_) f->hide();
  if (page > 0) fraPage_[static_cast<size_t>(page - 1)]->show();
  lblHint_->setVisible(page == 0);
}

void frmOption::SelectPage(int intPage) {
  // Pages count from 1, child nodes from 0. setCurrentItem does not send itemClicked, so ShowPage
  // is called by hand.
  QTreeWidgetItem* node = tvwOption_->topLevelItem(0)->child(intPage - 1);
  tvwOption_->setCurrentItem(node);
  ShowPage(node);
}

void frmOption::chkDatabase2_Click() {
  const bool on = chkDatabase2_->isChecked();
  lblDatabase2_->setEnabled(on);
  txtDatabase2_->setEnabled(on);
  cmdDatabase2_->setEnabled(on);
  // Ticking puts the proposal in again and unticking empties the box, so a path typed before is
  // not kept across the two.
  txtDatabase2_->setText(on ? basFunction::GetDefaultDataFolder() + u"DezaZavoSub.mdb"_s : QString());
}

void frmOption::chkPhoto_Click() {
  const bool on = chkPhoto_->isChecked();
  lblPhotoFolder_->setEnabled(on);
  txtPhotoFolder_->setEnabled(on);
  cmdPhotoFolder_->setEnabled(on);
  // The data folder in force, not the one in its box.
  txtPhotoFolder_->setText(on ? basData::strFolderData + u"Image"_s : QString());
}

void frmOption::SpanListClick(QComboBox* list, QComboBox* span, QLabel* label, const QString& strProposal) {
  // In each list that has months beside it, the second entry is the one that uses them.
  const bool on = list->currentIndex() == 1;
  span->setEnabled(on);
  label->setEnabled(on);
  // An enabled list starts at the proposal, found by its text: "6" stands at index 5. Otherwise -1
  // blanks it, and Span gives 0 because the list is disabled.
  span->setCurrentIndex(on ? span->findText(strProposal) : -1);
}

void frmOption::cmdFolder_Click(QLineEdit* box) {
  const QString folder = clsBrowseDlg().ShowFolder(this);
  if (!folder.isEmpty()) box->setText(folder);
}

void frmOption::cmdDatabase_Click(QLineEdit* box) {
  try {
    const QString path = ShowOpenFile(this, u"データベース ファイルの指定"_s, basData::strFolderData,
                                      u"Vantorel データベース (*.mdb)|*.mdb"_s);
    if (!path.isEmpty()) box->setText(path);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmOption::cmdDefault_Click() {
  if (frmMsgBox::ShowForm(u"全てのオプション設定を初期設定に戻します。\r\n設定してもよろしいですか？"_s,
                          vbOKCancel | vbExclamation) != vbOK) {
    return;
  }
  // Fills the controls alone: OK still has to be clicked for the defaults to take effect, and
  // cancelling the dialog drops them.
  for (int page = 1; page <= 6; ++page) SetDefaults(page);
}

void frmOption::cmdDefaultPage_Click(int intPage) {
  if (frmMsgBox::ShowForm(u"このページの設定を初期設定に戻します。\r\n設定してもよろしいですか？"_s,
                          vbOKCancel | vbExclamation) != vbOK) {
    return;
  }
  SetDefaults(intPage);
}

void frmOption::ValidateOptions() {
  // The page and box of each check.
  auto check = [this](int page, QLineEdit* box, const auto& fn) {
    // On a failure the page is brought up first, as the box may lie on a hidden one; then the same
    // exception goes on to cmdOK_Click, which reports it.
    try {
      fn();
    } catch (...) {
      SelectPage(page);
      basModule::SelectTextBox(box);
      throw;
    }
  };
  // The first failure ends the checks, so the user is led to one box at a time.
  check(1, txtFolderData_, [&] { CheckPathValue(txtFolderData_->text(), true); });
  check(1, txtDatabase1_, [&] {
    CheckPathValue(txtDatabase1_->text(), false);
    basModule::CheckDatabaseFile(txtDatabase1_->text(), 1);
  });
  // An unticked box is saved as an empty path, so its text need not be valid.
  if (chkDatabase2_->isChecked()) {
    check(1, txtDatabase2_, [&] {
      CheckPathValue(txtDatabase2_->text(), false);
      basModule::CheckDatabaseFile(txtDatabase2_->text(), 2);
    });
  }
  if (chkPhoto_->isChecked())
    check(2, txtPhotoFolder_, [&] { CheckPathValue(txtPhotoFolder_->text(), true); });
}

void frmOption::ApplyDataFolder() {
  // Has to run while basData::strFolderData still names the former folder, which is compared with
  // the new one and is the source of the copies; cmdOK_Click therefore calls it before
  // SaveOptionControls.
  const QString folder = FolderValue(txtFolderData_->text());
  basModule::MakeDataFolders(folder);
  // The folder in use under another spelling (a doubled "/", "dir/.", a
  // link to it) is the same folder: its files are the ones in use.
  if (folder == basData::strFolderData || vt::IsSameFile(folder, basData::strFolderData)) return;
  // The databases and the files in use stay where they are; a new folder
  // gets copies of the workgroup and prediction-settings files. Each copy
  // replaces the target whole or not at all and never touches its source;
  // a copy that fails is passed over, as the files in use still serve.
  for (const QString& name : {u"Security.mdw"_s, u"Theory.ini"_s}) {
    const QString from = basData::strFolderData + name;
    if (!QFileInfo(from).isFile()) continue;
    try {
      vt::CopyFileAtomically(from, folder + name);
    } catch (const vt::VbError&) {
    }
  }
}

void frmOption::cmdOK_Click() {
  vt::BusyCursor busy;
  // Taken before a step can change the options; both catch blocks below restore from it.
  const basModule::OptionValues before = basModule::TakeOptionValues();
  // The path of the database in use, kept so that ReopenDatabase can go back to it after a failed
  // step.
  const QString previous = before.lngUseDatabase == 2 ? before.strDatabaseSub : before.strDatabase;
  // Unticking the second database falls back to the first, even while the second is in use.
  const qint32 use = chkDatabase2_->isChecked() ? basData::lngUseDatabase : 1;
  const QString path = use == 2 ? txtDatabase2_->text() : txtDatabase1_->text();
  // While the second database stays in use, only a new path in its box needs a switch. For the
  // first one a change of number counts too: going from 2 to 1 switches even when the first path
  // is the same as before.
  const bool changed = use == 2 ? path != basData::strDatabaseSub
                                : path != basData::strDatabase || use != basData::lngUseDatabase;
  // `switched` and `stored` record how far the steps came, so that the general catch block knows
  // which of them to undo.
  bool switched = false;
  bool stored = false;
  try {
    ValidateOptions();
    ApplyDataFolder();
    if (changed) {
      basModule::CloseChildForms();
      // A failed data upgrade was reported: the database before is open again.
      if (!basModule::SwitchDatabase(path)) return;
      // Reached only after a successful switch; on the return above the dialog stays open and the
      // controls have not been stored.
      switched = true;
    }
    SaveOptionControls(use);
    // Set before the settings are written, so that a failure halfway through the writing has the
    // former values written again.
    stored = true;
    basModule::SaveRegistrySettings();
  } catch (const basModule::DatabaseLost& lost) {
    // The options stay as they were; no database is open.
    basModule::PutOptionValues(before);
    reject();
    basModule::EndWithoutDatabase(lost);
    return;
  } catch (...) {
    // Taken first, since the steps below can raise and catch errors of their own, while the
    // message at the end is to show this one.
    const vt::VbError err = vt::CurrentError();
    // All or nothing: the options, their settings and the database in use
    // as they were.
    basModule::PutOptionValues(before);
    if (stored) {
      try {
        basModule::SaveRegistrySettings();
      } catch (...) {
        // The settings are written again on exit.
      }
    }
    if (switched) {
      try {
        basModule::ReopenDatabase(previous);
      } catch (...) {
        // Both errors are handed on: the one that started the undoing and the one that kept the
        // former database from opening.
        reject();
        basModule::EndWithoutDatabase(basModule::DatabaseLost(err, vt::CurrentError()));
        return;
      }
    }
    // The dialog stays open with its controls as entered, so the user can correct them and click
    // OK again.
    basModule::ShowErrorMessage(err);
    return;
  }
  // The learned model of the database now in use.
  if (switched) basYosoLearn::LoadModelReported();
  // Comes after the options are stored, as it reads basData::strDatabase. When it gives false the
  // dialog stays open, but the options stored above remain.
  if (!ApplyDailyUpdate()) return;
  accept();
}

bool frmOption::ApplyDailyUpdate() {
  // Nothing is done when the tick is off and no timer is there, or when it is on and the service
  // already runs this program on this database. A tick without a timer, or with other paths, has
  // the units written; a timer without a tick is removed.
  const bool wanted = chkDailyUpdate_->isChecked();
  // A timer kept is written again when the database in use (or the
  // program's place) is no longer the one its service runs on.
  if (wanted == dailyupdate::IsEnabled() &&
      (!wanted || dailyupdate::IsWrittenFor(dailyupdate::ImportProgram(), basData::strDatabase)))
    return true;
  QString problems;
  try {
    problems = wanted ? dailyupdate::Enable(dailyupdate::ImportProgram(), basData::strDatabase)
                      : dailyupdate::Disable();
  } catch (...) {
    // An exception leaves the request undone: false keeps the dialog open, with the tick as the
    // user set it.
    basModule::ShowErrorMessage();
    return false;
  }
  // Trouble with systemctl is only reported: the files are already written or removed by then, so
  // the result is still true and the dialog closes.
  if (!problems.isEmpty()) {
    frmMsgBox::ShowForm(dailyupdate::ProblemsText(wanted, problems), vbExclamation, u"毎日自動で更新する"_s);
  }
  return true;
}
