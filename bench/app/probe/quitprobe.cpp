// Preloaded into the built program by bench_app (LD_PRELOAD): once the main
// window is up, it runs the main toolbar's commands VT_QUITPROBE_COMMAND
// ("ViewRace,ShukeiData"), each once the view before is up, then closes the main
// window as the user's close box does. The moments (CLOCK_MONOTONIC, in
// nanoseconds) at which the window was up and at which it was closed are
// written to the file VT_QUITPROBE_OUT as "up N", "close N" and, when the
// window is gone from the screen, "hidden N", so that the benchmark can tell
// the start, the closing sequence and the end of the process apart.
#include <time.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

namespace {

qint64 Monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void Note(const char* what) {
  QFile out(qEnvironmentVariable("VT_QUITPROBE_OUT"));
  if (!out.open(QIODevice::Append)) return;
  out.write(QByteArray(what) + ' ' + QByteArray::number(Monotonic()) + '\n');
}

QWidget* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("mdiMain") && w->isVisible()) return w;
  }
  return nullptr;
}

void Start() {
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { Note("quit"); });
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer] {
    static int stage = 0;
    QWidget* main = MainWindow();
    if (main == nullptr || QApplication::activeModalWidget() != nullptr) return;
    // The commands to run, one per tick, each once its view is up.
    static const QStringList commands =
        qEnvironmentVariable("VT_QUITPROBE_COMMAND").split(QLatin1Char(','), Qt::SkipEmptyParts);
    static int run = 0;
    if (stage == 0) {
      Note("up");
      stage = 1;
    }
    auto* area = main->findChild<QMdiArea*>();
    if (area == nullptr || area->subWindowList().size() < run) return;
    if (run < commands.size()) {
      const QString command = commands[run++];
      for (QToolBar* bar : main->findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
          if (a->objectName() == command) {
            a->trigger();
            return;
          }
        }
      }
      return;
    }
    timer->stop();
    // The moment the main window is gone from the screen.
    struct HideWatch : QObject {
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) Note("hidden");
        return false;
      }
    };
    main->installEventFilter(new HideWatch);
    Note("close");
    main->close();
  });
  timer->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
