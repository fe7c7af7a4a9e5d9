#include "data/vtxFormat.h"

#include <QFile>
#include <cmath>
#include <limits>

#include "common/basFunctionDisplay.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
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

[[noreturn]] void RaiseDamaged() { vt::Raise(vt::ErrFailure, DamagedFileMessage()); }

// Whether a whole number read into `column` can be what the vendor sends:
// the codes that index the program's tables must be in their table.
bool IsCodeInRange(QStringView column, qint64 v) {
  if (column == u"場コード") return v >= 1 && v <= 24;
  if (column == u"グレードコード" || column == u"Ｒグレードコード") return v >= 1 && v <= 5;
  if (column == u"勝式コード") return v == 1 || v == 2 || v == 21 || v == 22 || v == 23 || v == 31 || v == 32;
  return true;
}

// Every field of a record: dates the program holds, codes in their tables,
// doubles that fit their 32-bit column.
template <class R>
bool IsSoundRecord(const R& r) {
  bool sound = true;
  R::ForEachField(r, [&sound](const FieldInfo& info, const auto& m) {
    using T = std::remove_cvref_t<decltype(m)>;
    if constexpr (std::is_same_v<T, Date>) {
      sound = sound && vt::IsSerialInRange(m.serial);
    } else if constexpr (std::is_same_v<T, double>) {
      sound = sound && m >= std::numeric_limits<qint32>::min() && m <= std::numeric_limits<qint32>::max();
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      sound = sound && IsCodeInRange(info.name, m);
    }
  });
  return sound;
}

template <class R>
void CheckRecords(const std::vector<R>& records) {
  for (const R& r : records) {
    if (!IsSoundRecord(r)) RaiseDamaged();
  }
}

bool IsYear(qint64 year) { return year >= 100 && year <= 9999; }

// The key values of the file's import status.
void CheckHeader(const ShinjinHeader&) {}
void CheckHeader(const SenshuHeader& h) {
  if (!IsYear(h.年) || h.期 < 1 || h.期 > 2) RaiseDamaged();
}
void CheckHeader(const KaisaiHeader& h) {
  if (!IsYear(h.年) || h.月 < 1 || h.月 > 12) RaiseDamaged();
}
void CheckHeader(const RaceFileHeader& h) {
  // A whole day whose race IDs (day × 10000 + 9999) fit a Long.
  constexpr double kLastDay = (std::numeric_limits<qint32>::max() - 9999) / 10000;
  const double day = h.日付.serial;
  if (!(day >= -kLastDay && day <= kLastDay) || day != std::trunc(day)) RaiseDamaged();
}

// Header, then records of one kind until the end of the file (a trailing
// partial record is dropped).
template <class Header, class Record, class File>
File ReadFlatFile(const QByteArray& bytes) {
  CheckFormatVersion(bytes, Header::kSize);
  File file;
  DecodeRecord(bytes.constData(), file.header);
  CheckHeader(file.header);
  const qsizetype count = (bytes.size() - Header::kSize) / Record::kSize;
  file.records.resize(count);
  const char* p = bytes.constData() + Header::kSize;
  for (qsizetype i = 0; i < count; ++i, p += Record::kSize) DecodeRecord(p, file.records[i]);
  CheckRecords(file.records);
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

QString DamagedFileMessage() {
  return u"ファイルの内容が正しくないため、インポートできません。"_s + u"\r\n"_s +
         u"ファイルをダウンロードし直してから、もう一度インポートしてください。"_s;
}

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
  if (f.size() > vt::limits::kRecordFile) RaiseDamaged();
  // The file's own size is asked for (and one byte more, to see it grow):
  // a buffer of the bound for every file would be a fresh mapping of memory
  // each time. A file that grows while it is read is read on, to at most
  // one byte more than the bound, and then refused all the same.
  const qint64 size = f.size();
  QByteArray bytes = f.read(size + 1);
  if (bytes.size() > size) bytes += f.read(vt::limits::kRecordFile + 1 - bytes.size());
  if (bytes.size() > vt::limits::kRecordFile) RaiseDamaged();
  return bytes;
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
  CheckHeader(file.header);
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
        break;
      }
      day.races.push_back(std::move(race));
    }
    if (file.incomplete) break;
  }
  for (const KaisaibiGroup& day : file.days) {
    if (!IsSoundRecord(day.day)) RaiseDamaged();
    for (const RaceGroup& race : day.races) {
      if (!IsSoundRecord(race.race)) RaiseDamaged();
      CheckRecords(race.payouts);
      // The entrant and pre-race records hold no date, double or code of
      // the tables above.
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
