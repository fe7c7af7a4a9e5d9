#include "data/vtxFormat.h"

#include <QFile>

#include "common/basFunctionDisplay.h"
#include "platform/cp932.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace vtx {

namespace {

// Raises the format-version failure unless the file starts with a header of
// `headerSize` bytes whose first byte is the current version.
void CheckFormatVersion(const QByteArray& bytes, int headerSize) {
  if (bytes.size() < headerSize || static_cast<quint8>(bytes.at(0)) != kFormatVersion) {
    vt::Raise(vt::ErrFailure, FormatVersionMessage());
  }
}

// Header, then records of one kind until the end of the file (a trailing
// partial record is dropped).
template <class Header, class Record, class File>
File ReadFlatFile(const QByteArray& bytes) {
  CheckFormatVersion(bytes, Header::kSize);
  File file;
  DecodeRecord(bytes.constData(), file.header);
  const qsizetype count = (bytes.size() - Header::kSize) / Record::kSize;
  file.records.resize(count);
  const char* p = bytes.constData() + Header::kSize;
  for (qsizetype i = 0; i < count; ++i, p += Record::kSize) DecodeRecord(p, file.records[i]);
  return file;
}

// Reads records in order from a byte buffer; a read that cannot fill a whole
// record fails.
class Cursor {
 public:
  explicit Cursor(const QByteArray& bytes) : p_(bytes.constData()), end_(p_ + bytes.size()) {}
  bool AtEnd() const { return p_ == end_; }
  template <class R>
  bool Read(R& r) {
    if (end_ - p_ < R::kSize) return false;
    DecodeRecord(p_, r);
    p_ += R::kSize;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

}  // namespace

QString FormatVersionMessage() {
  return u"現在使用中のバージョンでは、このファイルをインポートすることができません。"_s + u"\r\n"_s +
         u"ソフトウェアの更新を行ってください。"_s;
}

const std::array<QString, 8>& SenshuCourseColumns(int intCourse) {
  static const std::array<std::array<QString, 8>, 6> names = [] {
    static constexpr std::array<const char16_t*, 8> kBase = {u"勝率",     u"平均Sタイミング", u"平均S順位",
                                                             u"進入回数", u"出走回数",        u"一着回数",
                                                             u"二着回数", u"三着回数"};
    std::array<std::array<QString, 8>, 6> n;
    for (int c = 0; c < 6; ++c) {
      for (int k = 0; k < 8; ++k) {
        n[c][k] = basFunction::GetKanjiNumber(static_cast<qint16>(c + 1)) + u"コース"_s +
                  QString::fromUtf16(kBase[k]);
      }
    }
    return n;
  }();
  return names.at(intCourse - 1);
}

QString DecodeFixedText(const char* data, int length) {
  while (length > 0 && data[length - 1] == ' ') --length;
  return vt::cp932::Decode(data, length);
}

QByteArray LoadRecordFile(const QString& strPath) {
  QFile f(strPath);
  if (!f.open(QIODevice::ReadOnly)) {
    vt::Raise(f.exists() ? vt::ErrPathFileAccess : vt::ErrFileNotFound,
              u'\'' + strPath + u"' を開けません。"_s + u"\r\n"_s + f.errorString());
  }
  return f.readAll();
}

ShinjinFile ReadShinjinFile(const QByteArray& bytes) {
  return ReadFlatFile<ShinjinHeader, ShinjinRecord, ShinjinFile>(bytes);
}

SenshuFile ReadSenshuFile(const QByteArray& bytes) {
  return ReadFlatFile<SenshuHeader, SenshuRecord, SenshuFile>(bytes);
}

KaisaiFile ReadKaisaiFile(const QByteArray& bytes) {
  return ReadFlatFile<KaisaiHeader, KaisaiRecord, KaisaiFile>(bytes);
}

RaceFile ReadRaceFile(const QByteArray& bytes) {
  CheckFormatVersion(bytes, RaceFileHeader::kSize);
  RaceFile file;
  Cursor in(bytes);
  in.Read(file.header);
  const bool withNyuryoku = file.HasNyuryokuSansho();
  while (!in.AtEnd()) {
    KaisaibiGroup group;
    if (!in.Read(group.day)) break;  // a partial venue-day record ends the file
    file.days.push_back(std::move(group));
    KaisaibiGroup& day = file.days.back();
    day.races.reserve(day.day.RaceCount);
    for (int r = 0; r < day.day.RaceCount; ++r) {
      RaceGroup race;
      bool whole = in.Read(race.race);
      if (whole) {
        race.payouts.resize(race.race.HaraimodoshiCount);
        for (auto& pay : race.payouts) whole = whole && in.Read(pay);
      }
      for (int boat = 0; whole && boat < 6; ++boat) {
        whole = in.Read(race.entrants[boat]) && (!withNyuryoku || in.Read(race.nyuryoku[boat]));
      }
      if (!whole) {
        file.incomplete = true;
        return file;
      }
      day.races.push_back(std::move(race));
    }
  }
  return file;
}

}  // namespace vtx

namespace basImport {

vt::Variant ToNullVariant(qint64 value, int intKind) { return vt::Variant(ToNullNumber(value, intKind)); }

vt::Variant ToNullVariant(const vtx::Date& value, int intKind) {
  if ((intKind == kNullDate || intKind == kNullLong || intKind == kNullInteger) && value.serial == -1) {
    return vt::null;
  }
  return vt::Variant(value);
}

QString FixStrTrim(const QString& strText, int intLength) {
  const QByteArray bytes = vt::cp932::Encode(strText).left(intLength);
  return vtx::DecodeFixedText(bytes.constData(), static_cast<int>(bytes.size()));
}

}  // namespace basImport
