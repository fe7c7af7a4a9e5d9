// glib's headers use "signals" as a name: keep Qt's keyword macros out.
#define QT_NO_KEYWORDS

#include "vtxwriter.h"

#include <libgcab.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "platform/dayserial.h"

using namespace Qt::StringLiterals;

namespace vtgen {

namespace {

template <class Header, class File>
QByteArray EncodeFlatFile(const File& file) {
  using Record = typename decltype(file.records)::value_type;
  QByteArray bytes(Header::kSize + Record::kSize * qsizetype(file.records.size()), '\0');
  char* p = bytes.data();
  EncodeRecord(file.header, p);
  p += Header::kSize;
  for (const Record& r : file.records) {
    EncodeRecord(r, p);
    p += Record::kSize;
  }
  return bytes;
}

template <class R>
void Append(QByteArray& out, const R& r) {
  const qsizetype at = out.size();
  out.resize(at + R::kSize);
  EncodeRecord(r, out.data() + at);
}

// Owns a GObject reference.
template <class T>
struct GRef {
  T* p;
  explicit GRef(T* ptr) : p(ptr) {}
  ~GRef() {
    if (p) g_object_unref(p);
  }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
};

[[noreturn]] void Fail(const char* what, GError* err) {
  std::string text = std::string(what) + (err ? std::string(": ") + err->message : std::string());
  if (err) g_error_free(err);
  throw std::runtime_error(text);
}

QString TermName(QChar kind, int year, int ki) {
  return kind + QString::number(year).rightJustified(4, u'0') + (ki == 1 ? u'A' : u'B');
}

}  // namespace

QByteArray EncodeFixedText(const QString& text, int length) {
  QByteArray out = vt::cp932::Encode(text);
  if (out.size() <= length) return out.leftJustified(length, ' ');
  out.clear();
  for (QChar c : text) {
    const QByteArray b = vt::cp932::Encode(QString(c));
    if (out.size() + b.size() > length) break;
    out += b;
  }
  return out.leftJustified(length, ' ');
}

QByteArray EncodeShinjinFile(const vtx::ShinjinFile& file) {
  return EncodeFlatFile<vtx::ShinjinHeader>(file);
}
QByteArray EncodeSenshuFile(const vtx::SenshuFile& file) { return EncodeFlatFile<vtx::SenshuHeader>(file); }
QByteArray EncodeKaisaiFile(const vtx::KaisaiFile& file) { return EncodeFlatFile<vtx::KaisaiHeader>(file); }

QByteArray EncodeRaceFile(const vtx::RaceFile& file) {
  QByteArray out;
  Append(out, file.header);
  const bool withNyuryoku = file.HasNyuryokuSansho();
  for (const vtx::KaisaibiGroup& day : file.days) {
    vtx::KaisaibiRecord d = day.day;
    d.RaceCount = static_cast<quint8>(day.races.size());
    Append(out, d);
    for (const vtx::RaceGroup& race : day.races) {
      vtx::RaceRecord r = race.race;
      r.HaraimodoshiCount = static_cast<quint8>(race.payouts.size());
      Append(out, r);
      for (const vtx::HaraimodoshiRecord& pay : race.payouts) Append(out, pay);
      for (int boat = 0; boat < 6; ++boat) {
        Append(out, race.entrants[boat]);
        if (withNyuryoku) Append(out, race.nyuryoku[boat]);
      }
    }
  }
  return out;
}

void SyncCounts(vtx::RaceFile& file) {
  int races = 0;
  for (vtx::KaisaibiGroup& day : file.days) {
    day.day.RaceCount = static_cast<quint8>(day.races.size());
    races += static_cast<int>(day.races.size());
    for (vtx::RaceGroup& race : day.races) {
      race.race.HaraimodoshiCount = static_cast<quint8>(race.payouts.size());
    }
  }
  file.header.RecordCount = static_cast<qint16>(races);
  if (!file.HasNyuryokuSansho()) {
    for (vtx::KaisaibiGroup& day : file.days) {
      for (vtx::RaceGroup& race : day.races) race.nyuryoku = {};
    }
  }
}

QByteArray MakeCab(const std::vector<CabMember>& members) {
  GRef<GCabCabinet> cab(gcab_cabinet_new());
  GRef<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
  // A fixed time stamp keeps the archive's bytes the same from run to run.
  GDateTime* stamp = g_date_time_new_utc(2024, 1, 1, 0, 0, 0);
  GError* err = nullptr;
  for (const CabMember& m : members) {
    GBytes* bytes = g_bytes_new(m.content.constData(), m.content.size());
    GRef<GCabFile> file(gcab_file_new_with_bytes(m.name.toUtf8().constData(), bytes));
    g_bytes_unref(bytes);
    gcab_file_set_date_time(file.p, stamp);
    if (!gcab_folder_add_file(folder.p, file.p, FALSE, nullptr, &err)) {
      g_date_time_unref(stamp);
      Fail("gcab_folder_add_file", err);
    }
  }
  g_date_time_unref(stamp);
  if (!gcab_cabinet_add_folder(cab.p, folder.p, &err)) Fail("gcab_cabinet_add_folder", err);
  GRef<GOutputStream> stream(g_memory_output_stream_new_resizable());
  if (!gcab_cabinet_write_simple(cab.p, stream.p, nullptr, nullptr, nullptr, &err)) {
    Fail("gcab_cabinet_write_simple", err);
  }
  if (!g_output_stream_close(stream.p, nullptr, &err)) Fail("g_output_stream_close", err);
  auto* mem = G_MEMORY_OUTPUT_STREAM(stream.p);
  return QByteArray(static_cast<const char*>(g_memory_output_stream_get_data(mem)),
                    static_cast<qsizetype>(g_memory_output_stream_get_data_size(mem)));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

QString RookieFileName(int intYear, int intKi) { return TermName(u'N', intYear, intKi); }
QString RacerFileName(int intYear, int intKi) { return TermName(u'S', intYear, intKi); }

QString ScheduleFileName(int intYear, int intMonth) {
  return u'K' + QString::number(intYear * 100 + intMonth).rightJustified(6, u'0');
}

QString RaceFileName(double datDate, QChar kind) {
  return kind + vt::SerialToDate(datDate).toString(u"yyyyMMdd"_s);
}

QString WriteArchive(const QString& folder, const QString& baseName, const QByteArray& vtx) {
  const QString path = QDir(folder).filePath(baseName + u".vtd"_s);
  WriteFile(path, MakeCab({{baseName + u".vtx"_s, vtx}}));
  return path;
}

QString WriteRecordFile(const QString& folder, const QString& baseName, const QByteArray& vtx) {
  const QString path = QDir(folder).filePath(baseName + u".vtx"_s);
  WriteFile(path, vtx);
  return path;
}

}  // namespace vtgen
