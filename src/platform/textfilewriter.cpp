/*
 * Gathers encoded lines in one byte buffer; Close hands them over for writing and empties the
 * buffer only after success.
 */
#include "platform/textfilewriter.h"

#include <utility>

#include "platform/atomicfile.h"
#include "platform/cp932.h"

namespace vt {

TextFileWriter::TextFileWriter(QString path) : path_(std::move(path)) {}

void TextFileWriter::Print(const QString& line) {
  bytes_ += cp932::Encode(line);
  bytes_ += "\r\n";
}

void TextFileWriter::Close() {
  WriteFileAtomically(path_, bytes_);
  bytes_.clear();
}

}  // namespace vt
