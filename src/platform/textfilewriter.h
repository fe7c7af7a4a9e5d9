#pragma once
// TextFileWriter: a text file written for the user or exchanged with the
// vendor, line by line: each line is converted to code page 932 and ended
// with CR LF. The lines are kept in memory and the file is written whole
// when the writer is closed (vt::WriteFileAtomically), so a save that fails
// midway leaves the previous file as it was and never half a file.
//
// The views' SaveFile opens one, passes it to the writers (basDataSave) and
// closes it; a writer destroyed without Close writes nothing.

#include <QByteArray>
#include <QString>

namespace vt {

class TextFileWriter {
 public:
  explicit TextFileWriter(QString path);
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // One line (the language's Print #file, text).
  void Print(const QString& line = QString());
  // Writes the file; raises ErrFailure naming the file and the cause when
  // it cannot. Lines printed after Close start a new file content.
  void Close();

  const QString& Path() const { return path_; }
  // The bytes printed so far.
  const QByteArray& Bytes() const { return bytes_; }

 private:
  QString path_;
  QByteArray bytes_;
};

}  // namespace vt
