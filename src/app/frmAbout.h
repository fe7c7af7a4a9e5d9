#pragma once
// frmAbout: the modal dialog "バージョン情報": the program's name and version
// and the version of the database engine it runs on.

#include <QDialog>
#include <QString>

class frmAbout : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog modally, owned by `parent`.
  static void ShowForm(QWidget* parent);

  explicit frmAbout(QWidget* parent);

  // "バージョン情報 : " and the version as major, minor and revision in the
  // formats "0", "00", "00" (3.5.2 reads 3.05.02).
  static QString VersionText(int intMajor, int intMinor, int intRevision);
  // The engine's three lines joined by CR LF; an empty `strVersion` (the
  // engine's version cannot be read) reads "Not Found".
  static QString EngineText(const QString& strVersion);
};
