// Vantorel's entry point.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vantorel"));
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Vantorel"));
  w.setCentralWidget(new QMdiArea(&w));
  w.resize(1024, 768);
  w.show();
  return QApplication::exec();
}
