#pragma once
// RecordingImportHost: the import dialog as a reader sees it, for tests of
// the import readers: it records the progress rows and the deletes asked
// for, and can answer a poll with a cancel. SilentImportView: the import
// window of a run that shows nothing.

#include <QString>
#include <array>
#include <vector>

#include "data/basImport.h"

class RecordingImportHost : public basImport::ImportHost {
 public:
  explicit RecordingImportHost(QString fileName = QString()) : fileName_(std::move(fileName)) {}

  struct Progress {
    int row;
    QString text;
    int count, max;
  };

  // The poll number (from 1) at which the user presses "中止"; 0: never.
  void CancelAtPoll(int n) { cancelAt_ = n; }

  void ShowImportProgress(int intIndex, const QString& strText, int intCount, int intMax) override {
    progress.push_back({intIndex, strText, intCount, intMax});
    current.at(intIndex) = strText;
  }
  void SetCurrentText(int intIndex, const QString& strText) override { current.at(intIndex) = strText; }
  bool ProcessEventsAndCheckCancel() override {
    ++polls;
    return cancelAt_ > 0 && polls >= cancelAt_;
  }
  QString CurrentFileName() const override { return fileName_; }
  void DeleteAfterImport() override { ++deletes; }

  std::vector<Progress> progress;
  std::array<QString, 3> current;  // labels of rows 1 and 2
  int polls = 0;
  int deletes = 0;

 private:
  QString fileName_;
  int cancelAt_ = 0;
};

// The import window of a run that shows nothing and is never cancelled
// (benchmarks and fixtures that import whole data sets).
class SilentImportView : public basImport::ImportView {
 public:
  void ShowImportProgress(int, const QString&, int, int) override {}
  void SetCurrentText(int, const QString&) override {}
  bool ProcessEventsAndCheckCancel() override { return false; }
};
