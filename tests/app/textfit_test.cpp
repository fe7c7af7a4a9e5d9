// Every window and dialog of the program, opened as the user opens them and
// drawn with the program's fonts, shows its texts whole: no label, check box,
// radio button or group box title is cut at its control's width, no button's
// text at its margins, no grid header at its column's width, no cell of a
// grid or list, filled with the widest values the data holds, at its
// column's width, and no two controls placed by hand on one parent overlap,
// nor one of them the frame line of its group.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <tuple>

#include "analysis/frmAccount.h"
#include "analysis/frmAnalyze.h"
#include "analysis/frmAnalyzeSelect.h"
#include "analysis/frmChoice.h"
#include "app/frmAbout.h"
#include "app/frmOption.h"
#include "app/frmSplash.h"
#include "app/mdiMain.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/basModule.h"
#include "common/childform.h"
#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/tohyofunaken.h"
#include "data/finalodds.h"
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
#include "odds/oddsviews.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/updown.h"
#include "prediction/TheoryIni.h"
#include "prediction/yosomode.h"
#include "predictview/frmYosoCustomaize.h"
#include "predictview/frmYosoLearn.h"
#include "prerace/frmInput.h"
#include "printing/frmPrint.h"
#include "printing/frmPrintSelect.h"
#include "pubdata/frmPublicDownload.h"
#include "pubdata/frmPublicImport.h"
#include "pubdata/frmPublicImportReport.h"
#include "pubdata/publicfiles.h"
#include "racecard/frmKaisaiList.h"
#include "racecard/frmShusohyo.h"
#include "racecard/racecard_window_fixture.h"
#include "raceday/frmToday.h"
#include "racer/frmMember.h"
#include "racer/frmRacerData.h"
#include "racer/frmRacerList.h"
#include "racer/frmRacerRancking.h"
#include "racer/frmRacerSenreki.h"
#include "results/frmSeiseki.h"
#include "results/frmSetukan.h"
#include "support/vendordata.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

// A memo of forty characters, as long as a note runs (the field holds fifty).
const QString kMemo = u"展示気配良好、出足と回り足が力強い。伸びは並程度で調整次第では上位も十分に狙える"_s;

// A real meeting title of the longest the files hold.
const QString kLongestTitle = u"ヴィーナスシリーズ第２３戦北九州下関フェニックス杯"_s;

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
  // Per grid or list checked ("window / control"), the texts it showed in
  // its scrolling rows.
  std::map<QString, int> shown;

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
      if (auto* b = qobject_cast<QPushButton*>(w)) CheckButton(window, b);
      if (auto* grid = qobject_cast<vt::FlexGrid*>(w)) {
        shown[Name(window) + u" / "_s + Name(grid)] += 0;
        CheckGridHeaders(window, grid);
        CheckGridCells(window, grid);
        if (window->inherits("QDialog")) CheckColumnsShown(window, grid);
      }
      if (auto* tabs = qobject_cast<QTabBar*>(w)) CheckTabs(window, tabs);
      if (auto* view = qobject_cast<QAbstractItemView*>(w);
          view != nullptr && !view->inherits("QHeaderView")) {
        shown[Name(window) + u" / "_s + Name(view)] += 0;
        CheckItems(window, view);
      }
    }
    CheckOverlaps(window, window);
    for (QWidget* w : all) {
      if (w->isVisibleTo(window) && !w->isWindow()) CheckOverlaps(window, w);
    }
  }

  void CheckLabel(QWidget* window, QLabel* l) {
    if (l->text().isEmpty() || !l->pixmap().isNull()) return;
    if (Qt::mightBeRichText(l->text()) && l->textFormat() != Qt::PlainText) return;
    if (l->wordWrap()) {
      // The lines it wraps into show down to the last one's baseline.
      const QFontMetrics fm(l->font());
      const QRect room = LabelRoom(l);
      int lines = 0;
      for (const QString& paragraph : ShownText(l).split(u'\n')) {
        QTextLayout layout(paragraph, l->font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
          line.setLineWidth(room.width());
          ++lines;
        }
        layout.endLayout();
      }
      const int height = (lines - 1) * fm.lineSpacing() + fm.ascent();
      if (height > room.height()) {
        Add(window, l,
            u"\"%1\" wraps into %2 px high, has %3"_s.arg(QString(l->text()).replace(u'\n', u'|'))
                .arg(height)
                .arg(room.height()));
      }
      return;
    }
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
      Add(window, g,
          u"title \"%1\" ends at %2 px of %3"_s.arg(g->title()).arg(label.right()).arg(g->width()));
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
          Add(window, g,
              u"header \"%1\" needs %2 px, column %3 has %4"_s.arg(text).arg(need).arg(c).arg(cell.width()));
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

  // A push button's text (its widest line, with its icon) and the style's
  // margin within the button's contents: inside its frame and, for a
  // default button, its indicator.
  // A dialog's grid shows all its columns at the dialog's size: none is cut
  // at its right edge, nor left to a scroll bar.
  void CheckColumnsShown(QWidget* window, vt::FlexGrid* g) {
    int width = 0;
    for (int c = 0; c < g->Cols(); ++c) {
      if (!g->ColHidden(c)) width += std::max(g->ColWidth(c), 0);
    }
    if (vt::TwipsToPixels(width) > g->viewport()->width()) {
      Add(window, g,
          u"columns need %1 px, the grid shows %2"_s.arg(vt::TwipsToPixels(width))
              .arg(g->viewport()->width()));
    }
  }

  // Every tab's label within the room its style gives the text.
  void CheckTabs(QWidget* window, QTabBar* tabs) {
    struct Options : QTabBar {
      using QTabBar::initStyleOption;
    };
    const QFontMetrics fm(tabs->font());
    for (int i = 0; i < tabs->count(); ++i) {
      QStyleOptionTab opt;
      static_cast<Options*>(tabs)->initStyleOption(&opt, i);
      const QRect room = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &opt, tabs);
      const QString text = tabs->tabText(i);
      const int need = fm.horizontalAdvance(QString(text).remove(u'&'));
      if (need > room.width() || opt.text != text) {
        Add(window, tabs, u"tab \"%1\" needs %2 px, has %3"_s.arg(text).arg(need).arg(room.width()));
      }
    }
  }

  void CheckButton(QWidget* window, QPushButton* b) {
    QString text = b->text();
    text.replace(u"&&"_s, u"\x01"_s).remove(u'&').replace(u'\x01', u'&');
    if (text.isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = text;
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (b->autoDefault() || b->isDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (b->isFlat()) opt.features |= QStyleOptionButton::Flat;
    const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    const QFontMetrics fm(b->font());
    int need = 0;
    for (const QString& line : text.split(u'\n')) need = std::max(need, fm.horizontalAdvance(line));
    if (!opt.icon.isNull()) need += opt.iconSize.width() + 4;
    need += b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
    if (need > contents.width()) {
      Add(window, b,
          u"\"%1\" needs %2 px with its margin, has %3"_s.arg(text).arg(need).arg(contents.width()));
    }
  }

  // Per column of a grid or list, the text that misses its room by most.
  struct Miss {
    QString text;
    int need = 0, room = 0;
    bool high = false;  // the text needs more lines than the cell holds
  };
  using Misses = std::map<int, Miss>;
  static void Note(Misses& misses, int column, const Miss& cell) {
    if (cell.need <= cell.room) return;
    Miss& worst = misses[column];
    if (worst.text.isEmpty() || cell.need - cell.room > worst.need - worst.room) worst = cell;
  }
  void Report(QWidget* window, QWidget* control, const Misses& misses,
              const std::function<QString(int)>& header) {
    for (const auto& [c, m] : misses) {
      Add(window, control,
          u"column %1 \"%2\": \"%3\" needs %4 px%5, has %6"_s.arg(c)
              .arg(header(c), QString(m.text).replace(u'\n', u'|'))
              .arg(m.need)
              .arg(m.high ? u" high"_s : QString())
              .arg(m.room));
    }
  }

  // The texts of a grid's scrolling rows, each in its cell's font within the
  // area where the grid draws it (the block of merged cells it lies in); in
  // a grid that wraps its texts, within the lines the cell's height holds.
  void CheckGridCells(QWidget* window, vt::FlexGrid* g) {
    const vt::FlexGridModel& m = *g->Model();
    Misses misses;
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
      if (g->RowHidden(r)) continue;
      for (int c = 0; c < g->Cols(); ++c) {
        if (g->ColHidden(c) || g->ColWidth(c) <= 0) continue;
        const vt::FlexCellRange block = m.MergedRange(r, c, g->FixedRows(), g->Rows() - 1);
        if (block.row1 != r || block.col1 != c) continue;
        const QString text = QString(m.DisplayText(r, c)).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
        if (text.trimmed().isEmpty()) continue;
        ++shown[Name(window) + u" / "_s + Name(g)];
        const QFontMetrics fm(m.FontOf(m.CellFormat(r, c)));
        const QRect room = g->CellTextRect(r, c);
        QSize need;
        if (g->WordWrap()) {
          need =
              fm.boundingRect(QRect(0, 0, std::max(room.width(), 1), 1 << 20), Qt::TextWordWrap, text).size();
        } else {
          const QStringList lines = text.split(u'\n');
          for (const QString& line : lines) need.setWidth(std::max(need.width(), fm.horizontalAdvance(line)));
          need.setHeight((static_cast<int>(lines.size()) - 1) * fm.lineSpacing() + fm.ascent());
        }
        // The columns of meeting titles (up to 25 characters) show a title
        // they cut whole where the mouse rests on it.
        const bool hover = need.width() > room.width() && HoverColumn(g, c) && g->ToolTipText().isEmpty() &&
                           g->CutText(r, c) == text;
        if (!hover) Note(misses, c, {text, need.width(), room.width()});
        if (need.width() <= room.width()) Note(misses, c, {text, need.height(), room.height(), true});
      }
    }
    Report(window, g, misses, [g](int c) {
      return g->FixedRows() > 0 ? g->TextMatrix(g->FixedRows() - 1, c).remove(u"\r\n"_s) : QString();
    });
  }

  static bool HoverColumn(vt::FlexGrid* g, int c) {
    return g->FixedRows() > 0 && g->TextMatrix(g->FixedRows() - 1, c).remove(u"\r\n"_s) == u"開催名"_s;
  }

  // The items of a list or tree: each text with its icon and the view's
  // margins within its column (in a view that cannot scroll sideways, within
  // the part of its column that shows); the rows of collapsed branches are
  // left out.
  void CheckItems(QWidget* window, QAbstractItemView* v) {
    QAbstractItemModel* model = v->model();
    if (model == nullptr) return;
    auto* tree = qobject_cast<QTreeView*>(v);
    const bool scrolls = v->horizontalScrollBar()->maximum() > 0;
    Misses misses;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
      for (int r = 0; r < model->rowCount(parent); ++r) {
        if (tree != nullptr && tree->isRowHidden(r, parent)) continue;
        for (int c = 0; c < model->columnCount(parent); ++c) {
          if (tree != nullptr && tree->isColumnHidden(c)) continue;
          const QModelIndex i = model->index(r, c, parent);
          const QString text = i.data(Qt::DisplayRole).toString();
          const QRect rect = v->visualRect(i);
          if (text.isEmpty() || rect.isEmpty()) continue;
          ++shown[Name(window) + u" / "_s + Name(v)];
          const int right = scrolls ? rect.right() : std::min(rect.right(), v->viewport()->width() - 1);
          Note(misses, c, {text, v->sizeHintForIndex(i).width(), right - rect.left() + 1});
        }
        const QModelIndex first = model->index(r, 0, parent);
        if (tree != nullptr && tree->isExpanded(first)) walk(first);
      }
    };
    walk(v->rootIndex());
    Report(window, v, misses, [model, tree](int c) {
      return tree != nullptr && tree->isHeaderHidden() ? QString()
                                                       : model->headerData(c, Qt::Horizontal).toString();
    });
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
        Add(window, w,
            u"runs past the edge of %1 (%2 in %3)"_s.arg(Name(parent), Rect(Covered(w)),
                                                         Rect(parent->rect())));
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
        Add(window, kids[i],
            u"overlaps %1 by %2x%3 px"_s.arg(Name(kids[j])).arg(both.width()).arg(both.height()));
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
      return r.top() <= frame->y() + r.height() && r.left() >= frame->x() &&
             r.right() <= frame->geometry().right();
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
    result_ = PredictedRace(
        kCardDay, kCardJyo, 2,
        {{u"競走成績"_s, true}, {u"競走種別コード"_s, 0}, {u"天候コード"_s, 1}, {u"風位コード"_s, 2}},
        finish);
    db().Execute(u"UPDATE Ｔ選手情報 SET 性別コード = 1 WHERE 性別コード IS NULL"_s);
    WidestData();
    // The odds come from a site on this machine.
    testing_odds::OddsSite::SetSite(server_.baseUrl());
    odds::OddsSession::SetRetryPause(50);
    for (int p = 1; p <= 5; ++p) {
      server_.setReply(testing_odds::kPagePaths[p - 1], testing_odds::PageReply(pages_, p));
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
    basData::TohyoFunakenList.clear();
    basData::intTohyoFunakenCount = 0;
  }

  // The widest values of the data in every column that shows them: racers
  // with six-character names, long readings, a three-character branch, the
  // term they were last registered in ("2024年後期"), three-digit term
  // figures, marks and long memos; marks and memos on a motor and a boat of a
  // three-character venue; meetings with the longest name of the data; race
  // names of six characters; the payouts and odds of long shots; and, for the
  // histories, the statistics, the rankings, the back-test and the search,
  // 120 races with results at the card's venue over the month before the
  // card's day (so that a racer, a motor and a boat count three-digit starts)
  // and meetings at three-character venues.
  void WidestData() {
    db().BeginTrans();
    WidestRacers();
    WidestMotorBoatMarks();
    WidestTerms();
    History();
    db().CommitTrans();
    FinalOdds();
    // The longest meeting titles of a real year run to the 25 characters
    // the association's files give them (for instance
    // "ヴィーナスシリーズ第２３戦北九州下関フェニックス杯",
    // "第５５回尼崎選手権競走～まくってちょ～うだい！！～"); race names to
    // the files' 6 ("なるちゃん特", "モーニング予", "予選特別選抜").
    db().Execute(u"UPDATE Ｔ開催情報 SET 開催名 = '%1'"_s.arg(kLongestTitle));
    db().Execute(u"UPDATE Ｔレース SET 競走名 = '予選特別選抜'"_s);
    db().Execute(u"UPDATE Ｔレース SET 競走名 = 'なるちゃん特' WHERE 競走番号 = 2"_s);
    db().Execute(u"UPDATE Ｔレース SET 競走名 = 'モーニング予' WHERE 競走番号 = 3"_s);
    const char16_t* const longShots[] = {u"999.9", u"999.9", u"199.9-299.9", u"6831.9",
                                         u"999.9", u"999.9", u"199.9-299.9"};
    for (size_t kind = 0; kind < std::size(longShots); ++kind) {
      pages_.texts[kind].last() = QString::fromUtf16(longShots[kind]);
    }
  }

  static void Put(vt::Recordset& rs, const testing_race::Fields& fields) {
    for (const auto& [name, value] : fields) rs.Fields(name) = value;
    rs.Update();
  }
  static void Append(vt::Recordset& rs, const testing_race::Fields& fields) {
    rs.AddNew();
    Put(rs, fields);
  }

  void WidestRacers() {
    static const char16_t* const kNames[] = {u"長谷川健太郎", u"小野寺真由美", u"佐々木由紀子",
                                             u"宇治野太一郎", u"勅使河原昌平", u"五十嵐龍之介"};
    static const char16_t* const kReadings[] = {u"ﾊｾｶﾞﾜ ｹﾝﾀﾛｳ", u"ｵﾉﾃﾞﾗ ﾏﾕﾐ",    u"ｻｻｷ ﾕｷｺ",
                                                u"ｳｼﾞﾉ ﾀｲﾁﾛｳ",  u"ﾃｼｶﾞﾜﾗ ｼｮｳﾍｲ", u"ｲｶﾞﾗｼ ﾘｭｳﾉｽｹ"};
    vt::Recordset racer = db().OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
    racer.SetIndex(u"主キー"_s);
    for (int i = 0; i < 6; ++i) {
      racer.Seek(u"=", {4001 + i});
      racer.Edit();
      Put(racer, {{u"名前"_s, QString::fromUtf16(kNames[i])},
                  {u"フリガナ"_s, QString::fromUtf16(kReadings[i])},
                  {u"養成期"_s, 110},
                  {u"住所コード"_s, 14},
                  {u"支部コード"_s, 14},
                  {u"生年月日"_s, vt::Variant::Date(vt::ToSerial(1964, 12, 31))},
                  {u"性別コード"_s, i == 1 || i == 2 ? 2 : 1},
                  {u"身長"_s, 175},
                  {u"体重"_s, 55},
                  {u"血液型コード"_s, 3},
                  {u"最新級コード"_s, 1},
                  {u"更新年"_s, 2024},
                  {u"更新期"_s, 1},
                  {u"マーク"_s, 12},
                  {u"マーク設定日"_s, vt::Variant::Date(kCardDay - 10)},
                  {u"メモ"_s, kMemo},
                  {u"メモ設定日"_s, vt::Variant::Date(kCardDay - 10)}});
    }
    racer.Close();
  }

  void WidestMotorBoatMarks() {
    for (const auto& [table, field, value] :
         {std::tuple{u"Ｔモーターボートマーク"_s, u"マーク"_s, vt::Variant(12)},
          std::tuple{u"Ｔモーターボートメモ"_s, u"メモ"_s, vt::Variant(kMemo)}}) {
      vt::Recordset rs = db().OpenRecordset(table, vt::RecordsetType::Table);
      for (int mb : {1, 2}) {
        Append(rs, {{u"場コード"_s, 11},
                    {u"ＭＢコード"_s, mb},
                    {u"日付"_s, vt::Variant::Date(vt::ToSerial(2023, 12, 31))},
                    {u"番号"_s, 99},
                    {field, value},
                    {field + u"設定日"_s, vt::Variant::Date(kCardDay - 10)}});
      }
      rs.Close();
    }
  }

  // Three terms of racer 4001 with the widest figures a term gives: three-
  // digit counts, places that make a rate of 100%, every start from course 1.
  void WidestTerms() {
    vt::Recordset term = db().OpenRecordset(u"Ｔ期別成績"_s, vt::RecordsetType::Table);
    for (const auto& [year, period] : {std::pair{2023, 1}, std::pair{2023, 2}, std::pair{2024, 1}}) {
      testing_race::Fields fields = {{u"年"_s, year},
                                     {u"期"_s, period},
                                     {u"登録番号"_s, 4001},
                                     {u"級コード"_s, 1},
                                     {u"勝率"_s, 888},
                                     {u"能力指数"_s, 88},
                                     {u"回収率"_s, 1288},
                                     {u"平均進入コース"_s, 355},
                                     {u"平均Ｓタイミング"_s, 18},
                                     {u"平均Ｓ順位"_s, 355},
                                     {u"平均展示タイム順位"_s, 355},
                                     {u"平均人気順位"_s, 355},
                                     {u"事故点合計"_s, 140},
                                     {u"事故点出走回数"_s, 198},
                                     {u"出走回数"_s, 198},
                                     {u"一着回数"_s, 100},
                                     {u"二着回数"_s, 60},
                                     {u"三着回数"_s, 38},
                                     {u"Ｆ回数"_s, 2},
                                     {u"優勝回数"_s, 10},
                                     {u"優出回数"_s, 18},
                                     {u"記念優勝回数"_s, 3},
                                     {u"記念優出回数"_s, 8},
                                     {u"逃げ回数"_s, 100},
                                     {u"一コース勝率"_s, 888},
                                     {u"一コース平均Sタイミング"_s, 18},
                                     {u"一コース平均S順位"_s, 355},
                                     {u"一コース進入回数"_s, 198},
                                     {u"一コース出走回数"_s, 198},
                                     {u"一コース一着回数"_s, 100},
                                     {u"一コース二着回数"_s, 60},
                                     {u"一コース三着回数"_s, 38}};
      for (const QString& count :
           {u"四着回数"_s, u"五着回数"_s, u"六着回数"_s, u"S0回数"_s, u"S1回数"_s, u"S2回数"_s, u"L0回数"_s,
            u"L1回数"_s, u"K0回数"_s, u"K1回数"_s, u"捲り回数"_s, u"捲り差し回数"_s, u"差し回数"_s,
            u"抜き回数"_s, u"恵まれ回数"_s, u"つけまい回数"_s, u"決まり手不明回数"_s}) {
        fields.push_back({count, 0});
      }
      Append(term, fields);
    }
    term.Close();
  }

  // Four meetings of six days at the card's venue, five races a day, and a
  // meeting at each of two other venues: every racer in every race with his
  // motor and boat, the places turning from race to race; the payouts of
  // these races and of the card's race with results.
  // Final odds of every race of the histories, so that the back-test's value
  // strategy bets over its two months and fills its grids (the threshold
  // chosen walk-forward among them).
  void FinalOdds() {
    finalodds::EnsureTable(db());
    std::vector<qint32> ids;
    vt::Recordset rs = db().OpenRecordset(u"SELECT レースＩＤ FROM Ｔレース ORDER BY レースＩＤ"_s);
    for (; !rs.Eof(); rs.MoveNext()) ids.push_back(rs.Fields(0).Value().toInt());
    rs.Close();
    odds::OddsTables t;
    odds::InitOddsTable(t);
    for (odds::OddsData& d : t.Odds2Tan) d.Odds = 30.0;
    for (odds::OddsData& d : t.Odds3Tan) d.Odds = 150.0;
    const odds::BetKindSet kinds = odds::BetKindSet::Of({odds::kNirentan, odds::kSanrentan});
    for (qint32 id : ids) finalodds::StoreRace(db(), id, t, kinds, vt::null);
  }

  void History() {
    struct HistoryMeeting {
      int jyo;
      double first;
      int days, races;
    };
    const HistoryMeeting meetings[] = {{kCardJyo, kCardDay - 29, 6, 5}, {kCardJyo, kCardDay - 22, 6, 5},
                                       {kCardJyo, kCardDay - 15, 6, 5}, {kCardJyo, kCardDay - 8, 6, 5},
                                       {3, kCardDay - 40, 3, 2},        {11, kCardDay - 50, 3, 2}};
    vt::Recordset race = db().OpenRecordset(u"Ｔレース"_s, vt::RecordsetType::Table);
    vt::Recordset entrant = db().OpenRecordset(u"Ｔ出走選手"_s, vt::RecordsetType::Table);
    vt::Recordset payout = db().OpenRecordset(u"Ｔ払戻金"_s, vt::RecordsetType::Table);
    const basYosoCommon::YosoSenshuArray sample = yosotest::MakeSampleRace();
    int k = 0;
    for (size_t m = 0; m < std::size(meetings); ++m) {
      const HistoryMeeting& h = meetings[m];
      rows_.Meeting(static_cast<qint32>(3001 + m), h.jyo, h.first, h.days, {{u"グレードコード"_s, 2}});
      for (int d = 0; d < h.days; ++d) {
        Status(h.first + d, 2);
        for (int r = 1; r <= h.races; ++r, ++k) {
          const qint32 id = basFunction::MakeRaceID(h.first + d, h.jyo, r);
          Append(race, {{u"レースＩＤ"_s, id},      {u"日付"_s, vt::Variant::Date(h.first + d)},
                        {u"場コード"_s, h.jyo},     {u"競走番号"_s, r},
                        {u"Ｒグレードコード"_s, 2}, {u"競走種別コード"_s, 0},
                        {u"距離"_s, 1800},          {u"有効艇数"_s, 6},
                        {u"完走艇数"_s, 6},         {u"競走成績"_s, true},
                        {u"天候コード"_s, 1},       {u"風位コード"_s, 2},
                        {u"Ｓ展示入力"_s, false},   {u"進入固定"_s, false},
                        {u"二連単発売"_s, 1},       {u"二連複発売"_s, 1},
                        {u"拡連複発売"_s, 1},       {u"三連単発売"_s, 1},
                        {u"三連複発売"_s, 1},       {u"単勝発売"_s, 1},
                        {u"複勝発売"_s, 1}});
          std::array<int, 3> top{};  // the boats in the first three places
          for (int i = 0; i < 6; ++i) {
            const int place = (i + k) % 6 + 1;
            if (place <= 3) top[static_cast<size_t>(place - 1)] = i + 1;
            // The figures the prediction reads, then the race's own.
            testing_race::Fields fields = yosotest::EntrantFields(sample[static_cast<size_t>(i)]);
            fields.insert(fields.end(), {{u"レースＩＤ"_s, id},
                                         {u"艇番"_s, i + 1},
                                         {u"登録番号"_s, 4001 + i},
                                         {u"級コード"_s, 1},
                                         {u"開催参加日"_s, d + 1},
                                         {u"体重"_s, 525},
                                         {u"体重調整"_s, 10},
                                         {u"モーター番号"_s, 11 + i},
                                         {u"ボート番号"_s, 41 + i},
                                         {u"展示タイム"_s, 678 + place},
                                         {u"展示タイム順位"_s, place},
                                         {u"チルト"_s, -5},
                                         {u"プロペラ"_s, 7},
                                         {u"ピストンリング"_s, 3},
                                         {u"ピストン"_s, 2},
                                         {u"シリンダ"_s, 1},
                                         {u"着順"_s, place},
                                         {u"進入コース"_s, i + 1},
                                         {u"Ｓタイミング"_s, 18},
                                         {u"Ｓ順位"_s, place},
                                         {u"レースタイム"_s, 1108 + place},
                                         {u"決まり手コード"_s, place == 1 ? vt::Variant(3) : vt::Variant()},
                                         {u"選手着順点"_s, 11 - place},
                                         {u"ＭＢ着順点"_s, 11 - place},
                                         {u"的中払戻金"_s, place == 1 ? vt::Variant(98760) : vt::Variant()},
                                         {u"人気"_s, place},
                                         {u"予想進入位置"_s, 1}});
            Append(entrant, fields);
          }
          Payouts(payout, id, top);
        }
      }
    }
    Payouts(payout, result_, {1, 2, 3});
    payout.Close();
    entrant.Close();
    race.Close();
  }

  // The payouts of a long shot in every bet kind, for the boats in the first
  // three places.
  static void Payouts(vt::Recordset& payout, qint32 lngRaceID, const std::array<int, 3>& top) {
    const auto [a, b, c] = top;
    std::array<int, 3> sorted = top;
    std::sort(sorted.begin(), sorted.end());
    const auto pair = [](int x, int y) { return std::min(x, y) * 10 + std::max(x, y); };
    // Kind, line, winning ticket, amount, popularity.
    const std::tuple<int, int, int, int, int> lines[] = {
        {31, 1, a * 100 + b * 10 + c, 998760, 120},
        {32, 1, sorted[0] * 100 + sorted[1] * 10 + sorted[2], 98760, 20},
        {21, 1, a * 10 + b, 45670, 30},
        {22, 1, pair(a, b), 23450, 15},
        {23, 1, pair(a, b), 12340, 15},
        {23, 2, pair(a, c), 12340, 15},
        {23, 3, pair(b, c), 12340, 15},
        {1, 1, a, 9870, 6},
        {2, 1, a, 4560, 6},
        {2, 2, b, 4560, 6}};
    for (const auto& [kind, line, ticket, amount, popularity] : lines) {
      Append(payout, {{u"レースＩＤ"_s, lngRaceID},
                      {u"勝式コード"_s, kind},
                      {u"点目"_s, line},
                      {u"的中舟券"_s, ticket},
                      {u"払戻金"_s, amount},
                      {u"人気"_s, popularity}});
    }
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

  // Does something to the open views of a kind; clicks a button of them.
  static void ForViews(const QString& view, const std::function<void(ChildForm*)>& act) {
    for (ChildForm* f : ChildForm::Forms()) {
      if (f->Tag() == view) act(f);
    }
    QApplication::processEvents();
  }
  static void Click(const QString& view, const QString& button) {
    ForViews(view, [&button](ChildForm* f) {
      if (auto* b = f->findChild<QPushButton*>(button)) b->click();
    });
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
  // The value view, on its first tab and on the one of the ranges.
  for (int tab : {0, 3}) {
    ForViews(u"frmOdds"_s, [tab](ChildForm* f) {
      auto* view = f->findChild<QComboBox*>(u"cboViewMode"_s);
      view->setCurrentIndex(odds::kViewValue);
      emit view->activated(odds::kViewValue);
      f->findChild<QTabBar*>(u"tabOdds"_s)->setCurrentIndex(tab);
    });
    CheckView(u"frmOdds"_s);
  }
  frmSeiseki::ShowForm(result_);
  CheckView(u"frmSeiseki"_s);
  frmMember::ShowForm(kCardDay, kCardJyo);
  CheckView(u"frmMember"_s);
  frmMarker::ShowForm(kCardDay);
  CheckView(u"frmMarker"_s);
  // The racer index lists the racers of a letter, then of a run of numbers.
  frmRacerList::ShowForm(4001, u"ﾊ"_s);
  CheckView(u"frmRacerList"_s);
  ForViews(u"frmRacerList"_s,
           [](ChildForm* f) { f->findChild<QComboBox*>(u"cboViewMode"_s)->setCurrentIndex(1); });
  frmRacerList::ShowForm(4001);
  CheckView(u"frmRacerList"_s);
  frmRacerData::ShowForm(4001);
  CheckView(u"frmRacerData"_s);
  frmRacerSenreki::ShowForm(4001);
  CheckView(u"frmRacerSenreki"_s);
  frmRacerRancking::ShowForm();
  CheckView(u"frmRacerRancking"_s);
  Click(u"frmRacerRancking"_s, u"cmdShukei"_s);
  CheckView(u"frmRacerRancking"_s);
  for (qint16 mb : {qint16{1}, qint16{2}}) {
    frmMotorBoatData::GetInstance(mb).ShowForm(kCardJyo, static_cast<qint16>(mb == 1 ? 11 : 41),
                                               kCardDay - 30);
    CheckView(frmMotorBoatData::GetInstance(mb).Tag());
    frmMotorBoatSenreki& s = frmMotorBoatSenreki::GetInstance(mb);
    s.ShowChild();
    s.ShowForm(kCardJyo, static_cast<qint16>(mb == 1 ? 11 : 41), kCardDay - 30);
    CheckView(s.Tag());
    frmMotorBoatRancking& r = frmMotorBoatRancking::ShowForm(mb);
    CheckView(r.Tag());
    Click(r.Tag(), u"cmdShukei"_s);
    CheckView(r.Tag());
  }
  // The lists of marks and memos on racers, motors and boats.
  frmMarkList::ShowForm();
  frmMemoList::ShowForm();
  for (const QString& list : {u"frmMarkList"_s, u"frmMemoList"_s}) {
    for (int mode : {0, 1, 2}) {
      ForViews(list,
               [mode](ChildForm* f) { f->findChild<QComboBox*>(u"cboViewMode"_s)->setCurrentIndex(mode); });
      CheckView(list);
    }
  }
  frmAnalyze::ShowForm();
  CheckView(u"frmAnalyze"_s);
  Click(u"frmAnalyze"_s, u"cmdShukei"_s);
  CheckView(u"frmAnalyze"_s);
  frmAccount::ShowForm();
  CheckView(u"frmAccount"_s);
  frmChoice::ShowForm();
  CheckView(u"frmChoice"_s);
  frmToday::ShowForm();
  CheckView(u"frmToday"_s);
  // The back-test and the search run to their end in their progress dialog.
  hold_ = [](QWidget* w) { return w->objectName() == u"frmProgress"_s; };
  ForViews(u"frmAccount"_s, [](ChildForm* f) {
    f->findChildren<QDateEdit*>().first()->setDate(vt::SerialToDate(kCardDay - 60));
    // With the value strategy and the combination, whose grids fill too.
    for (const QString& chk : {u"chkValue"_s, u"chkCombined"_s})
      f->findChild<QCheckBox*>(chk)->setChecked(true);
  });
  for (const QString& view : {u"frmAccount"_s, u"frmChoice"_s}) {
    Click(view, u"cmdExecute"_s);
    CheckView(view);
  }
  hold_ = [](QWidget*) { return false; };

  // The modal dialogs, each as the user opens it.
  Click(u"frmRacerRancking"_s, u"cmdJoken"_s);  // frmWhere
  Click(u"frmShusohyo"_s, u"cmdInputData"_s);   // frmInput
  Click(u"frmAccount"_s, u"cmdExecute"_s);      // frmProgress
  frmInput::ShowForm(race_);
  // Tickets of long shots with large stakes.
  basData::TohyoFunakenList = {{4, 654, 10000.0, 6831.9, true},
                               {1, 65, 10000.0, 999.9, true},
                               {6, 6, 10000.0, 999.9, false},
                               {7, 6, 10000.0, 199.9, false}};
  basData::intTohyoFunakenCount = static_cast<int>(basData::TohyoFunakenList.size());
  frmBet::ShowForm(race_, false, {});
  for (const QString& key :
       {u"FileDLData"_s, u"FileDLImage"_s, u"ViewMotor"_s, u"ViewBoat"_s, u"ShukeiData"_s,
        u"ToolYosoCustomaize"_s, u"ToolImport"_s, u"ToolDBCompact"_s, u"ToolDBCheck"_s, u"ToolDBDelete"_s,
        u"ToolOption"_s, u"HelpAbout"_s, u"FilePublicImport"_s, u"FilePublicDownload"_s}) {
    main_->ExecuteMenu(key);
    QApplication::processEvents();
  }
  // The dialogs a command fills before it shows them, as they are made.
  ShowAndCheck<frmDownloadData>(main_);
  ShowAndCheck<frmDownloadImage>(main_);
  ShowAndCheck<frmAnalyzeSelect>(main_);
  ShowAndCheck<frmMotorBoatSelect>(main_);
  {
    // With a method other than the default chosen on the toolbar, the
    // selection's caution says which method the prints use.
    const qint16 mode = basData::intYosoMode;
    basData::intYosoMode =
        prediction::ModeNumber(prediction::DefaultMode() == prediction::Mode::Soft ? prediction::Mode::User
                                                                                   : prediction::Mode::Soft);
    frmPrintSelect(main_).SelectPrint(kCardDay, kCardJyo, 0, *main_->PredictionSession());
    basData::intYosoMode = mode;
  }
  {
    // The report of a download that missed a file of every kind.
    frmDownloadReport report(main_);
    report.SetNotFoundFiles(QStringList{u"R20241231.vtd"_s, u"B20241231.vtd"_s, u"K202412.vtd"_s,
                                        u"S2024A.vtd"_s, u"N2024B.vtd"_s, u"4001.jpg"_s}
                                .join(QChar(0)));
    report.show();
    QApplication::processEvents();
    fit_.Check(&report);
  }
  {
    // The report of a public import of a year stopped near its end, with a
    // file left out for every reason.
    pubdata::ImportSummary summary;
    summary.days = 366;
    summary.races = 52632;
    summary.entrants = 315792;
    summary.payouts = 526320;
    summary.racers = 1650;
    summary.cancelled = true;
    using Result = pubdata::FileOutcome::Result;
    summary.files = {
        {u"/x/k241231.lzh"_s, Result::Refused,
         u"圧縮ファイルが壊れているため、読み取れません。\r\n終端の後に余分なデータがあります。"_s},
        {u"/x/B241230.TXT"_s, Result::Refused,
         pubdata::ParseFailureMessage(u"B241230.TXT"_s, 12345, u"選手の登録番号が数字ではありません。"_s)},
        {u"/x/b241229.lzh"_s, Result::Skipped,
         u"2024/12/29 は業者のデータで取り込み済みのため、取り込みません。"_s},
        {u"/x/番組表と競走成績のメモ（十二月分）.txt"_s, Result::Skipped,
         u"公式データのファイルではありません。"_s},
        {u"/x/fan2410.lzh"_s, Result::Skipped, u"取り込みが中止されました。"_s}};
    frmPublicImportReport report(main_, summary);
    report.show();
    QApplication::processEvents();
    fit_.Check(&report);

    // The same after a download stopped with the site down, with a file
    // missing and one refused.
    pubdata::DownloadSummary download;
    download.planned = 16000;
    download.fetched = 15987;
    download.held = 9;
    download.missing = 1;
    download.refused = 2;
    download.stopped = u"公式サイトとの通信に続けて失敗したため、ダウンロードを中止しました。"_s;
    using Got = pubdata::DownloadOutcome::Result;
    download.files = {{u"b050101.lzh"_s, Got::Missing,
                       u"公式サイトにありません (レースのない日か、まだ公開されていません)。"_s},
                      {u"k241231.lzh"_s, Got::Refused,
                       u"サーバーがエラーを返し続けたため、受信できません (503 Service Unavailable)。"_s},
                      {u"fan2410.lzh"_s, Got::Refused,
                       u"別のサーバーへのリダイレクトには従いません。 (https://example.invalid/x)"_s}};
    frmPublicImportReport downloaded(main_, download, summary);
    downloaded.show();
    QApplication::processEvents();
    fit_.Check(&downloaded);
  }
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
  frmYosoLearn::ShowDialog(main_);
  {
    // Its table of the month kept out with the widest figures a fit gives.
    frmYosoLearn learn(main_);
    learn.show();
    vt::FlexGrid& holdout = *learn.grdHoldout();
    for (int r = 1; r < holdout.Rows(); ++r) {
      for (int c = 1; c < holdout.Cols(); ++c)
        holdout.SetTextMatrix(r, c,
                              c <= 2                              ? u"100.0%"_s
                              : r + 1 == holdout.Rows() && c == 4 ? u"－"_s
                                                                  : u"-10.000"_s);
    }
    QApplication::processEvents();
    fit_.Check(&learn);
  }
  frmImport::ShowForm(QStringList{});
  frmPublicImport::ShowForm(QStringList{});
  // An empty range: the window shows and closes at once.
  frmPublicDownload::ShowForm(1, 0, {});
  frmMsgBox::SetHook({});
  frmMsgBox::ShowForm(u"データベースを最適化しますか？"_s, vbYesNo | vbExclamation);
  frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
    messages_ << m;
    return vbCancel;
  });

  const QStringList expected = {u"frmWhere"_s,
                                u"frmInput"_s,
                                u"frmBet"_s,
                                u"frmDownloadData"_s,
                                u"frmDownloadImage"_s,
                                u"frmMotorBoatSelect"_s,
                                u"frmAnalyzeSelect"_s,
                                u"frmYosoCustomaize"_s,
                                u"frmToolImport"_s,
                                u"frmDBCompact"_s,
                                u"frmDBCheck"_s,
                                u"frmDBDelete"_s,
                                u"frmOption"_s,
                                u"frmAbout"_s,
                                u"frmPrintSelect"_s,
                                u"frmDownloadReport"_s,
                                u"frmDownload"_s,
                                u"frmPrint"_s,
                                u"frmSplash"_s,
                                u"frmInformation"_s,
                                u"frmYosoTheory"_s,
                                u"frmMsgBox"_s,
                                u"frmImport"_s,
                                u"frmContact"_s,
                                u"frmProgress"_s,
                                u"frmPublicImportSelect"_s,
                                u"frmPublicImportReport"_s,
                                u"frmPublicImport"_s,
                                u"frmPublicDownloadSelect"_s,
                                u"frmPublicDownload"_s,
                                u"frmYosoLearn"_s};
  for (const QString& name : expected) EXPECT_TRUE(fit_.checked.contains(name)) << name.toStdString();
  EXPECT_TRUE(fit_.findings.isEmpty()) << fit_.findings.join(u'\n').toStdString();
  // Every grid and list showed the data it was filled with, but for the
  // lists of conditions (none is set), the headings of memo boxes and the
  // back-test's list of learned models (the soft method fits none).
  for (const auto& [control, texts] : fit_.shown) {
    if (control.endsWith(u"/ grdJoken"_s) || control.endsWith(u"/ grdMemo"_s) ||
        control.endsWith(u"frmAccount / grdLearn"_s))
      continue;
    EXPECT_GT(texts, 0) << control.toStdString() << " showed no text";
  }
}

}  // namespace
