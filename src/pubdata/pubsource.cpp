/*
 * Tells from a file's name what public file it is, and fetches its text as raw bytes, unpacked or
 * read directly. The two functions share no state: the name is judged without opening the file,
 * and the bytes are handed back undecoded.
 */
#include "pubdata/pubsource.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/dayserial.h"
#include "platform/inputlimits.h"
#include "platform/lzh.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace pubdata {

NameInfo InfoOfName(const QString& strName) {
  static const QRegularExpression day(u"^([bk])(\\d\\d)(\\d\\d)(\\d\\d)\\.(lzh|txt)$"_s,
                                      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression fan(u"^fan(\\d\\d)(\\d\\d)\\.(lzh|txt)$"_s,
                                      QRegularExpression::CaseInsensitiveOption);
  NameInfo info;
  if (const QRegularExpressionMatch m = day.match(strName); m.hasMatch()) {
    // "b260806.lzh" gives 26, 08 and 06, so 2026-08-06: the two digits of the year count from
    // 2000.
    const int y = 2000 + m.captured(2).toInt();
    const int mo = m.captured(3).toInt();
    const int d = m.captured(4).toInt();
    const QDate date(y, mo, d);
    // The pattern admits any digits, so b260231 matches yet is no date; the kind stays empty, as
    // for a foreign name.
    if (!date.isValid()) return info;
    info.kind = m.captured(1).toLower() == u"b"_s ? FileKind::Program : FileKind::Results;
    info.date = vt::ToSerial(date);
  } else if (const QRegularExpressionMatch f = fan.match(strName); f.hasMatch()) {
    const int mo = f.captured(2).toInt();
    if (mo < 1 || mo > 12) return info;
    info.kind = FileKind::Handbook;
    info.fanYear = 2000 + f.captured(1).toInt();
    info.fanMonth = mo;
  }
  return info;
}

QByteArray ReadPublicText(const QString& strPath, QString* memberName) {
  if (memberName) memberName->clear();
  // Only a regular file (or a link to one): opening a pipe or a device
  // waits for a writer, or reads for ever.
  const QFileInfo info(strPath);
  if (info.exists() && !info.isFile()) vt::RaisePathFileAccess(strPath, u"通常のファイルではありません。"_s);
  if (info.suffix().compare(u"lzh"_s, Qt::CaseInsensitive) == 0) {
    vt::LzhMember member = vt::LzhUnpackFile(strPath);
    if (memberName) *memberName = member.name;
    return std::move(member.bytes);
  }
  QFile file(strPath);
  if (!file.open(QIODevice::ReadOnly)) vt::RaisePathFileAccess(strPath, file.errorString());
  if (file.size() > vt::limits::kPublicText) {
    vt::Raise(vt::ErrFailure, u"ファイルが大きすぎるため、読み取れません。"_s);
  }
  // Asks for one byte beyond the bound, because size() may say too little for a file still
  // growing: the extra byte shows that the text is too large, where a plain bounded read would cut
  // it off silently.
  QByteArray bytes = file.read(vt::limits::kPublicText + 1);
  if (bytes.size() > vt::limits::kPublicText) {
    vt::Raise(vt::ErrFailure, u"ファイルが大きすぎるため、読み取れません。"_s);
  }
  return bytes;
}

}  // namespace pubdata
