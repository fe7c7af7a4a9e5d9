#pragma once
// frmSplash: the picture shown while the program starts, without frame or
// caption, centred on the screen (398 × 247 pixels). Start-up shows it
// before it reads anything and closes it when the main window is up; it owns
// the database file dialog of start-up.

#include <QWidget>

class QLabel;

class frmSplash : public QWidget {
  Q_OBJECT

 public:
  frmSplash();

 private:
  QLabel* imgSplash_ = nullptr;
};
