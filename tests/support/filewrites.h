#pragma once
// Counts the times a file is written while the counter lives, as the
// kernel reports them for its folder: a whole file put in place under its
// name (renamed or linked onto it, as vt::WriteFileAtomically ends), or the
// file itself written and closed (once when it was made so). The folder
// must exist when the counter starts.
//
//   testsupport::FileWrites writes(sandbox.UserStore());
//   ... the program quits ...
//   EXPECT_EQ(writes.Count(), 1);

#include <QString>

namespace testsupport {

class FileWrites {
 public:
  explicit FileWrites(const QString& path);
  ~FileWrites();
  FileWrites(const FileWrites&) = delete;
  FileWrites& operator=(const FileWrites&) = delete;

  // The writes reported so far.
  int Count();

 private:
  int fd_ = -1;
  QString name_;
  int count_ = 0;
  bool created_ = false;  // the last event made the file
};

}  // namespace testsupport
