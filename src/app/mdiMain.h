#pragma once
// mdiMain: the program's one main window, a multiple-document frame whose
// client area holds every view, with the status bar naming the database in
// use. Closing it saves the prediction-settings file and the settings and
// closes the database.

#include <QMainWindow>

class QLabel;
class QMdiArea;

class mdiMain : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window (hidden) and sets the prediction selectors to the
  // defaults of the prediction-settings file.
  mdiMain();
  ~mdiMain() override;

  // The main window while it exists, else null.
  static mdiMain* Instance();

  QMdiArea* MdiArea() const { return mdiArea_; }

  // Status bar panel 2: "前夜版データベース" when the eve-edition database is
  // in use, else "通常データベース".
  void PrintStatusBar();

  // The prediction method chosen at list position `intPosition` (-1 none,
  // 0 soft, 1 user): basData::intYosoMode, and with a new method the
  // indicator (soft: the default indicator) and the theory (user: automatic
  // choice) that go with it.
  void SelectYosoMode(int intPosition);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QMdiArea* mdiArea_ = nullptr;
  QLabel* lblPanel1_ = nullptr;
  QLabel* lblPanel2_ = nullptr;
};
