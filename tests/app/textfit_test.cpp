// Every window and dialog of the program, opened as the user opens them and
// drawn with the program's fonts, shows its texts whole: no label, check box,
// radio button or group box title is cut at its control's width, no grid
// header at its column's width, and no two controls placed by hand on one
// parent overlap, nor one of them the frame line of its group.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStackedWidget>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>

#include "analysis/frmAccount.h"
#include "analysis/frmAnalyze.h"
#include "analysis/frmAnalyzeSelect.h"
#include "analysis/frmChoice.h"
#include "app/frmAbout.h"
#include "app/frmOption.h"
#include "app/frmSplash.h"
#include "app/mdiMain.h"
#include "common/basMenu.h"
#include "common/basModule.h"
#include "common/childform.h"
#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/frmDBCheck.h"
#include "data/frmDBCompact.h"
#include "data/frmDBDelete.h"
#include "data/frmDownload.h"
#include "data/frmDownloadData.h"
#include "data/frmDownloadImage.h"
#include "data/frmDownloadReport.h"
#include "data/frmImport.h"
#include "data/frmInformation.h"
#include "data/frmToolImport.h"
#include "marks/frmMarkList.h"
#include "marks/frmMarker.h"
#include "marks/frmMemoList.h"
#include "motorboat/frmMotorBoatData.h"
#include "motorboat/frmMotorBoatRancking.h"
#include "motorboat/frmMotorBoatSelect.h"
#include "motorboat/frmMotorBoatSenreki.h"
#include "odds/frmBet.h"
#include "odds/frmOdds.h"
#include "odds/odds_server.h"
#include "platform/flexgrid.h"
#include "platform/updown.h"
#include "platform/ui.h"
#include "prediction/TheoryIni.h"
#include "prediction/frmYosoCustomaize.h"
#include "support/windowwatch.h"
#include "prerace/frmInput.h"
#include "printing/frmPrint.h"
#include "printing/frmPrintSelect.h"
#include "racecard/frmKaisaiList.h"
#include "racecard/frmShusohyo.h"
#include "racecard/racecard_window_fixture.h"
#include "racer/frmMember.h"
#include "racer/frmRacerData.h"
#include "racer/frmRacerList.h"
#include "racer/frmRacerRancking.h"
#include "racer/frmRacerSenreki.h"
#include "results/frmSeiseki.h"
#include "results/frmSetukan.h"

namespace {

using namespace Qt::StringLiterals;
using testing_racecard::kCardDay;
using testing_racecard::kCardJyo;

QString Name(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// What a label shows: mnemonics of a buddy label are not drawn.
QString ShownText(const QLabel* l) {
  QString t = l->text();
  if (l->buddy() != nullptr) t.replace(u"&&"_s, u"\x01"_s).remove(u'&').replace(u'\x01', u'&');
  return t;
}

// Collects the texts that do not fit, the controls that overlap, per window.
class FitCheck {
 public:
  // Checks a window, every page of its tab bars in turn and, in a dialog,
  // every page its tree selects.
  void Check(QWidget* window) {
    if (window == nullptr) return;
    checked << Name(window);
    CheckNow(window);
    for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
      if (!tabs->isVisibleTo(window)) continue;
      const int current = tabs->currentIndex();
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        CheckNow(window);
      }
      tabs->setCurrentIndex(current);
    }
    if (!window->inherits("QDialog")) return;
    for (QTreeWidget* tree : window->findChildren<QTreeWidget*>()) {
      for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        tree->scrollToItem(*it);
        tree->setCurrentItem(*it);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
        QApplication::processEvents();
        CheckNow(window);
      }
    }
  }

  QStringList findings;
  QStringList checked;

 private:
  void Add(QWidget* window, QWidget* w, const QString& what) {
    const QString f = Name(window) + u" / "_s + Name(w) + u": "_s + what;
    if (!findings.contains(f)) findings << f;
  }

  void CheckNow(QWidget* window) {
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
      if (!w->isVisibleTo(window) || w->isWindow()) continue;
      if (auto* l = qobject_cast<QLabel*>(w)) CheckLabel(window, l);
      if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
        auto* b = static_cast<QAbstractButton*>(w);
        if (!b->text().isEmpty() && b->sizeHint().width() > b->width()) {
          Add(window, w,
              u"\"%1\" needs %2 px, has %3"_s.arg(b->text()).arg(b->sizeHint().width()).arg(b->width()));
        }
      }
      if (auto* g = qobject_cast<QGroupBox*>(w)) CheckGroupTitle(window, g);
      if (auto* grid = qobject_cast<vt::FlexGrid*>(w)) CheckGridHeaders(window, grid);
    }
    CheckOverlaps(window, window);
    for (QWidget* w : all) {
      if (w->isVisibleTo(window) && !w->isWindow()) CheckOverlaps(window, w);
    }
  }

  void CheckLabel(QWidget* window, QLabel* l) {
    if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) return;
    if (Qt::mightBeRichText(l->text()) && l->textFormat() != Qt::PlainText) return;
    const QFontMetrics fm(l->font());
    const QStringList lines = ShownText(l).split(u'\n');
    int need = 0;
    for (const QString& line : lines) need = std::max(need, fm.horizontalAdvance(line));
    const QRect room = LabelRoom(l);
    if (need > room.width()) {
      Add(window, l, u"\"%1\" needs %2 px, has %3"_s.arg(l->text()).arg(need).arg(room.width()));
    }
    // Every line shows at least down to its baseline.
    const int height = (static_cast<int>(lines.size()) - 1) * fm.lineSpacing() + fm.ascent();
    if (lines.size() > 1 && height > room.height()) {
      Add(window, l, u"\"%1\" needs %2 px high, has %3"_s.arg(l->text()).arg(height).arg(room.height()));
    }
  }

  static QRect LabelRoom(const QLabel* l) {
    const int m = l->margin();
    return l->contentsRect().marginsRemoved(QMargins(m, m, m, m));
  }

  // Where a label's text is drawn, in its parent: the ink of its lines (the
  // empty part of the line box may lie over a neighbour).
  static QRect InkRect(const QLabel* l) {
    const QFontMetrics fm(l->font());
    const QStringList lines = ShownText(l).split(u'\n');
    const QRect room = LabelRoom(l);
    const QRect text = QStyle::alignedRect(
        l->layoutDirection(), QStyle::visualAlignment(l->layoutDirection(), l->alignment()),
        QSize(room.width(), (static_cast<int>(lines.size()) - 1) * fm.lineSpacing() + fm.height()), room);
    const int top = text.top() + fm.ascent() + fm.tightBoundingRect(lines.first()).top();
    const int bottom = text.top() + (static_cast<int>(lines.size()) - 1) * fm.lineSpacing() + fm.ascent() +
                       fm.tightBoundingRect(lines.last()).bottom();
    int width = 0;
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    const QRect h = QStyle::alignedRect(l->layoutDirection(),
                                        QStyle::visualAlignment(l->layoutDirection(), l->alignment()),
                                        QSize(std::min(width, room.width()), 1), room);
    return QRect(QPoint(h.left(), top), QPoint(h.right(), bottom)).translated(l->pos());
  }

  // What a control covers of its parent: a label its text, a check box or
  // radio button its box and text, others their whole rectangle.
  static QRect Covered(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w); l != nullptr && l->pixmap().isNull()) {
      return l->text().isEmpty() ? QRect() : InkRect(l);
    }
    if (qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QRadioButton*>(w) != nullptr) {
      // The box and the text, centred in the control's height.
      const QFontMetrics fm(w->font());
      const int h = std::max(fm.height(), w->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w));
      const QRect r = w->geometry();
      return QRect(r.left(), r.top() + (r.height() - h) / 2, r.width(), h);
    }
    return w->geometry();
  }

  void CheckGroupTitle(QWidget* window, QGroupBox* g) {
    if (g->title().isEmpty()) return;
    const QRect label = GroupPart(g, QStyle::SC_GroupBoxLabel);
    if (label.right() >= g->width()) {
      Add(window, g, u"title \"%1\" ends at %2 px of %3"_s.arg(g->title()).arg(label.right()).arg(g->width()));
    }
  }

  static QRect GroupPart(QGroupBox* g, QStyle::SubControl part) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, part, g);
  }

  // Header texts of fixed rows, line by line, against their column's width
  // (cells that span several columns by merging are left out); and the
  // columns against the grid: the last one is neither cut by the grid's edge
  // (by more than its border) without a scroll bar to reach it, nor does the
  // grid need its scroll bar for a few pixels only.
  void CheckGridHeaders(QWidget* window, vt::FlexGrid* g) {
    if (g->Rows() == 0 || g->Cols() == 0) return;
    const QFontMetrics fm(g->font());
    for (int r = 0; r < std::min(g->FixedRows(), g->Rows()); ++r) {
      for (int c = 0; c < g->Cols(); ++c) {
        const QString text = g->TextMatrix(r, c);
        if (text.trimmed().isEmpty() || g->ColWidth(c) <= 0) continue;
        const bool merged = (c > 0 && g->TextMatrix(r, c - 1) == text) ||
                            (c + 1 < g->Cols() && g->TextMatrix(r, c + 1) == text);
        if (merged) continue;
        const QRect cell = g->CellRect(r, c);
        if (cell.width() <= 0) continue;  // a hidden column
        int need = 0;
        for (const QString& line : QString(text).replace(u"\r\n"_s, u"\n"_s).split(u'\n')) {
          need = std::max(need, fm.horizontalAdvance(line));
        }
        if (need > cell.width() - 2) {
          Add(window, g, u"header \"%1\" needs %2 px, column %3 has %4"_s.arg(text).arg(need).arg(c).arg(cell.width()));
        }
      }
    }
    int last = g->Cols() - 1;
    while (last >= 0 && g->ColWidth(last) <= 0) --last;
    if (last < 0 || g->LeftCol() > g->FixedCols()) return;
    const QRect shown = g->viewport()->geometry();
    const int overflow = g->CellRect(0, last).right() - shown.right();
    const bool scrolls = g->horizontalScrollBar() != nullptr && g->horizontalScrollBar()->isVisible();
    if (overflow > 4 && (!scrolls || overflow < 24)) {
      Add(window, g,
          u"column %1 \"%2\" runs %3 px past the grid's edge%4"_s.arg(last).arg(
              g->TextMatrix(0, last), QString::number(overflow), scrolls ? u" (scroll bar)"_s : QString()));
    }
  }

  // Controls placed by hand (the parent has no layout) neither overlap one
  // another nor the title or the line of their frame, nor run past their
  // parent's edge. A control lying wholly
  // on a frame drawn beneath it is in that frame.
  void CheckOverlaps(QWidget* window, QWidget* parent) {
    if (parent->layout() != nullptr) return;
    const QMetaObject* m = parent->metaObject();
    const bool container = parent == window || qobject_cast<QGroupBox*>(parent) != nullptr ||
                           m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
                           qobject_cast<QStackedWidget*>(parent->parentWidget()) != nullptr;
    if (!container) return;
    QList<QWidget*> kids;
    for (QObject* o : parent->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w == nullptr || w->isWindow() || !w->isVisibleTo(window)) continue;
      if (Covered(w).isEmpty()) continue;
      kids << w;
    }
    // No control runs past its parent's edge (pictures and bands of
    // buttons may: they are cut as designed).
    for (QWidget* w : kids) {
      const auto* picture = qobject_cast<const QLabel*>(w);
      if ((picture != nullptr && !picture->pixmap().isNull()) || IsPlain(w)) continue;
      if (!parent->rect().contains(Covered(w))) {
        Add(window, w, u"runs past the edge of %1 (%2 in %3)"_s.arg(Name(parent), Rect(Covered(w)), Rect(parent->rect())));
      }
    }
    // The frame's line and title lie outside its contents.
    const bool framed = qobject_cast<QGroupBox*>(parent) != nullptr ||
                        (parent != window && qobject_cast<QFrame*>(parent) != nullptr &&
                         static_cast<QFrame*>(parent)->frameWidth() > 0);
    if (framed) {
      const QRect inside = parent->contentsRect();
      for (QWidget* w : kids) {
        if (!inside.contains(Covered(w))) {
          Add(window, w,
              u"crosses the frame of %1 (%2 outside %3)"_s.arg(Name(parent), Rect(Covered(w)), Rect(inside)));
        }
      }
    }
    for (qsizetype i = 0; i < kids.size(); ++i) {
      for (qsizetype j = i + 1; j < kids.size(); ++j) {
        const QRect a = Covered(kids[i]), b = Covered(kids[j]);
        if (!a.intersects(b) || Attached(kids[i], kids[j]) || Attached(kids[j], kids[i])) continue;
        // A control drawn wholly over an earlier one (a control in a frame,
        // a button over a grid's header) is meant to lie there.
        if (a.contains(b)) continue;
        const QRect both = a.intersected(b);
        Add(window, kids[i], u"overlaps %1 by %2x%3 px"_s.arg(Name(kids[j])).arg(both.width()).arg(both.height()));
      }
    }
  }

  static bool IsPlain(const QWidget* w) {
    return w->metaObject() == &QWidget::staticMetaObject || w->metaObject() == &QFrame::staticMetaObject;
  }

  // Pairs meant to touch: up-down buttons on their box's edge, and a check
  // box standing as the title on the top line of a frame without one.
  static bool Attached(const QWidget* a, const QWidget* b) {
    if (qobject_cast<const vt::UpDown*>(a) != nullptr) {
      return a->geometry().intersected(b->geometry()).width() <= 2;
    }
    const auto* frame = qobject_cast<const QGroupBox*>(a);
    if (frame != nullptr && frame->title().isEmpty() && qobject_cast<const QCheckBox*>(b) != nullptr) {
      const QRect r = b->geometry();
      return r.top() <= frame->y() + r.height() && r.left() >= frame->x() && r.right() <= frame->geometry().right();
    }
    return false;
  }

  static QString Rect(const QRect& r) {
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  }
};

// The program's windows on a race day with a full race, in the main
// window, with every modal dialog checked as it shows and then closed.
class TextFitTest : public testing_racecard::PredictedRaceTest {
 protected:
  void SetUp() override {
    basModule::LoadRegistrySettings();  // the settings of a first run
    basData::lngUseDatabase = 1;
    basData::intStartExhibition = 1;
    folder_ = sandbox_.Path(u"data/"_s);
    QDir().mkpath(folder_);
    basData::strFolderData = folder_;
    basData::strFolderDownload = folder_ + u"Download/"_s;
    basData::strTheoryFile = folder_ + u"Theory.ini"_s;
    basData::strDatabase = folder_ + u"DezaZavo.mdb"_s;
    basModule::LoadTheoryIni();
    frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
      messages_ << m;
      return vbCancel;
    });
    basMenu::SetShellHook([](const QString&) {});
    clsCommonDlg::SetHook([](QFileDialog& d) { d.reject(); });
    frmInput::SetWebInput({});
    vt::SetClock([] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0)); });
    meetingMore_ = {{u"Ｓ展示ルール"_s, 3}};
    race_ = PredictedRace(kCardDay, kCardJyo, 1);
    db().Execute(u"UPDATE Ｔ出走選手 SET Ｆ回数 = 0, Ｌ回数 = 0, 事故点出走回数 = 0, 今期出走回数 = 0"_s);
    for (int b = 1; b <= 6; ++b) rows_.InputReference(race_, b, {{u"欠場"_s, false}});
    db().Execute(u"UPDATE Ｔ登録レース情報 SET 競走成績内容 = 1"_s);
    // A race already run, with its results.
    std::array<testing_race::Fields, 6> finish;
    for (int i = 0; i < 6; ++i) {
      finish[static_cast<size_t>(i)] = {
          {u"着順"_s, i + 1}, {u"級コード"_s, 1}, {u"開催参加日"_s, 1}, {u"住所コード"_s, 13}};
    }
    result_ = PredictedRace(kCardDay, kCardJyo, 2,
                            {{u"競走成績"_s, true}, {u"競走種別コード"_s, 0}, {u"天候コード"_s, 1}, {u"風位コード"_s, 2}},
                            finish);
    db().Execute(u"UPDATE Ｔ選手情報 SET 性別コード = 1 WHERE 性別コード IS NULL"_s);
    // The odds come from a site on this machine.
    testing_odds::OddsSite::SetSite(server_.baseUrl());
    odds::OddsSession::SetRetryPause(50);
    for (int p = 1; p <= 5; ++p) {
      server_.setReply(testing_odds::kPagePaths[p - 1],
                       testsupport::HttpReply::Ok(pages_.Page(p).toUtf8(), "text/html; charset=UTF-8"));
    }

    // A modal dialog is checked when it shows (before a job it runs can
    // change it) and closed a moment later.
    qApp->installEventFilter(&watch_);
    watch_.onShow = [this](QWidget* w) {
      if (qobject_cast<QFileDialog*>(w) != nullptr || !w->inherits("QDialog") || !keep_(w)) return;
      fit_.Check(w);
    };
    closer_.setInterval(30);
    QObject::connect(&closer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* d = qobject_cast<QDialog*>(modal);
      if (d == nullptr || !d->isVisible() || hold_(d)) return;
      d->reject();
      if (d->isVisible()) d->done(QDialog::Rejected);
    });
    closer_.start();

    main_ = new mdiMain;
    main_->show();
    QApplication::processEvents();
    fit_.Check(main_);
  }
  void TearDown() override {
    closer_.stop();
    qApp->removeEventFilter(&watch_);
    if (!main_.isNull()) main_->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmMsgBox::SetHook({});
    basMenu::SetShellHook({});
    clsCommonDlg::SetHook({});
    vt::SetClock({});
    odds::OddsSession::SetRetryPause(2000);
  }

  // The open view of a kind, checked.
  void CheckView(const QString& tag) {
    QApplication::processEvents();
    for (ChildForm* f : ChildForm::Forms()) {
      if (f->Tag() == tag || f->Name() == tag) {
        fit_.Check(f);
        return;
      }
    }
    ADD_FAILURE() << "no view " << tag.toStdString() << ": " << messages_.join(u" | "_s).toStdString();
  }

  // A window made without its command, shown and checked.
  template <class T, class... Args>
  void ShowAndCheck(Args... args) {
    T w(args...);
    w.show();
    QApplication::processEvents();
    fit_.Check(&w);
  }

  struct ShowWatch : QObject {
    std::function<void(QWidget*)> onShow;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() && onShow) {
        onShow(static_cast<QWidget*>(o));
      }
      return false;
    }
  };

  SettingsSandbox sandbox_;
  QString folder_;
  QPointer<mdiMain> main_;
  qint32 race_ = 0;
  qint32 result_ = 0;
  testsupport::HttpTestServer server_;
  testsupport::OddsPages pages_;
  QStringList messages_;
  FitCheck fit_;
  ShowWatch watch_;
  QTimer closer_;
  // Which shown dialogs are checked, and which the closer leaves open.
  std::function<bool(QWidget*)> keep_ = [](QWidget*) { return true; };
  std::function<bool(QWidget*)> hold_ = [](QWidget*) { return false; };
};

TEST_F(TextFitTest, EveryWindowAndDialogShowsItsTextsWholeAndItsControlsApart) {
  // The views.
  frmKaisaiList::ShowForm(kCardDay, kCardJyo, 1);
  CheckView(u"frmKaisaiList"_s);
  frmShusohyo::ShowForm(race_);
  CheckView(u"frmShusohyo"_s);
  frmSetukan::ShowForm(race_);
  CheckView(u"frmSetukan"_s);
  frmOdds::ShowForm(race_);
  CheckView(u"frmOdds"_s);
  frmSeiseki::ShowForm(result_);
  CheckView(u"frmSeiseki"_s);
  frmMember::ShowForm(kCardDay, kCardJyo);
  CheckView(u"frmMember"_s);
  frmMarker::ShowForm(kCardDay);
  CheckView(u"frmMarker"_s);
  frmRacerList::ShowForm(4001);
  CheckView(u"frmRacerList"_s);
  frmRacerData::ShowForm(4001);
  CheckView(u"frmRacerData"_s);
  frmRacerSenreki::ShowForm(4001);
  CheckView(u"frmRacerSenreki"_s);
  frmRacerRancking::ShowForm();
  CheckView(u"frmRacerRancking"_s);
  for (qint16 mb : {qint16{1}, qint16{2}}) {
    frmMotorBoatData::GetInstance(mb).ShowForm(kCardJyo, static_cast<qint16>(mb == 1 ? 11 : 41), kCardDay - 30);
    CheckView(frmMotorBoatData::GetInstance(mb).Tag());
    frmMotorBoatSenreki& s = frmMotorBoatSenreki::GetInstance(mb);
    s.ShowChild();
    s.ShowForm(kCardJyo, static_cast<qint16>(mb == 1 ? 11 : 41), kCardDay - 30);
    CheckView(s.Tag());
    frmMotorBoatRancking& r = frmMotorBoatRancking::ShowForm(mb);
    CheckView(r.Tag());
  }
  frmMarkList::ShowForm();
  CheckView(u"frmMarkList"_s);
  frmMemoList::ShowForm();
  CheckView(u"frmMemoList"_s);
  frmAnalyze::ShowForm();
  CheckView(u"frmAnalyze"_s);
  frmAccount::ShowForm();
  CheckView(u"frmAccount"_s);
  frmChoice::ShowForm();
  CheckView(u"frmChoice"_s);

  // The modal dialogs, each as the user opens it.
  auto click = [](const QString& view, const QString& button) {
    for (ChildForm* f : ChildForm::Forms()) {
      if (f->Tag() != view) continue;
      if (auto* b = f->findChild<QPushButton*>(button)) b->click();
    }
  };
  click(u"frmRacerRancking"_s, u"cmdJoken"_s);   // frmWhere
  click(u"frmShusohyo"_s, u"cmdInputData"_s);   // frmInput
  click(u"frmAccount"_s, u"cmdExecute"_s);      // frmProgress
  frmInput::ShowForm(race_);
  frmBet::ShowForm(race_, false, {});
  for (const QString& key : {u"FileDLData"_s, u"FileDLImage"_s, u"ViewMotor"_s, u"ViewBoat"_s, u"ShukeiData"_s,
                             u"ToolYosoCustomaize"_s, u"ToolImport"_s, u"ToolDBCompact"_s, u"ToolDBCheck"_s,
                             u"ToolDBDelete"_s, u"ToolOption"_s, u"HelpAbout"_s}) {
    main_->ExecuteMenu(key);
    QApplication::processEvents();
  }
  // The dialogs a command fills before it shows them, as they are made.
  ShowAndCheck<frmDownloadData>(main_);
  ShowAndCheck<frmDownloadImage>(main_);
  ShowAndCheck<frmAnalyzeSelect>(main_);
  ShowAndCheck<frmMotorBoatSelect>(main_);
  ShowAndCheck<frmPrintSelect>(main_);
  ShowAndCheck<frmDownloadReport>(main_);
  ShowAndCheck<frmDownload>(main_);
  ShowAndCheck<frmPrint>(main_);
  ShowAndCheck<frmSplash>();
  frmInformation::ShowForm(u"2030/01/01,,1,1,新しいお知らせがあります\n"_s, false);
  // The theory dialog opens from the customisation dialog's "追加...".
  hold_ = [](QWidget* w) { return w->objectName() == u"frmYosoCustomaize"_s; };
  testsupport::WhenShown(u"frmYosoCustomaize"_s, [this](QWidget* w) {
    hold_ = [](QWidget*) { return false; };
    w->findChild<QPushButton*>(u"cmdTheoryAdd"_s)->click();
  });
  frmYosoCustomaize::ShowForm(main_);
  frmImport::ShowForm(QStringList{});
  frmMsgBox::SetHook({});
  frmMsgBox::ShowForm(u"データベースを最適化しますか？"_s, vbYesNo | vbExclamation);
  frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
    messages_ << m;
    return vbCancel;
  });

  const QStringList expected = {
      u"frmWhere"_s,       u"frmInput"_s,        u"frmBet"_s,           u"frmDownloadData"_s, u"frmDownloadImage"_s,
      u"frmMotorBoatSelect"_s, u"frmAnalyzeSelect"_s, u"frmYosoCustomaize"_s, u"frmToolImport"_s,
      u"frmDBCompact"_s,   u"frmDBCheck"_s,      u"frmDBDelete"_s,      u"frmOption"_s,      u"frmAbout"_s,
      u"frmPrintSelect"_s, u"frmDownloadReport"_s, u"frmDownload"_s,     u"frmPrint"_s,       u"frmSplash"_s,
      u"frmInformation"_s, u"frmYosoTheory"_s,   u"frmMsgBox"_s,        u"frmImport"_s,
      u"frmContact"_s,     u"frmProgress"_s};
  for (const QString& name : expected) EXPECT_TRUE(fit_.checked.contains(name)) << name.toStdString();
  EXPECT_TRUE(fit_.findings.isEmpty()) << fit_.findings.join(u'\n').toStdString();
}

}  // namespace
