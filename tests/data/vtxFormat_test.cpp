/*
 * Checks the binary record layouts, the readers built on them and the values the import stores.
 * The layout tests walk the field visitors of the record types, and the stored-value tests put raw
 * bytes at a field's offset, decode the record and convert the field. The file tests encode
 * generated files, cut or alter the bytes and read them back. A refusal must arrive as a VbError
 * with the number ErrFailure, while some truncations are accepted and lose only the partial tail.
 * Files whose vectors were resized go through SyncCounts before they are encoded, so that the
 * stored counts match what follows.
 */
#include "data/vtxFormat.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "support/mutations.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

using namespace Qt::StringLiterals;

namespace {

// ------------------------------------------------------------ layouts

struct Span {
  // The half-open byte range [offset, offset + width) of one field, with its column name.
  int offset, width;
  QString name;
};

// Visits a value-initialised record only to reach its field descriptions; the member values are
// not used. The width comes from the member's C++ type together with its FieldInfo, so the member
// is passed along with the description.
template <class R>
std::vector<Span> Spans() {
  std::vector<Span> spans;
  R r{};
  R::ForEachField(r, [&](const vtx::FieldInfo& info, auto& m) {
    spans.push_back(
        {info.offset, vtx::FieldWidth<std::remove_cvref_t<decltype(m)>>(info), info.name.toString()});
  });
  return spans;
}

template <class R>
class RecordLayoutTest : public testing::Test {};
using RecordTypes =
    testing::Types<vtx::ShinjinHeader, vtx::SenshuHeader, vtx::KaisaiHeader, vtx::RaceFileHeader,
                   vtx::ShinjinRecord, vtx::SenshuRecord, vtx::KaisaiRecord, vtx::KaisaibiRecord,
                   vtx::RaceRecord, vtx::HaraimodoshiRecord, vtx::ShussoRecord, vtx::NyuryokuSanshoRecord>;
// A record type is covered by the tiling test only if it stands in the list above, so a new record
// has to be added there too.
TYPED_TEST_SUITE(RecordLayoutTest, RecordTypes);

// Every byte of a record belongs to exactly one field, in field order, and
// every field has its own column name.
TYPED_TEST(RecordLayoutTest, FieldsTileTheRecordWithoutGapsOrOverlaps) {
  const std::vector<Span> spans = Spans<TypeParam>();
  // The first byte not yet covered. For the 8-byte KaisaibiRecord it runs 0, 1, 5, 6, 7, 8; a gap
  // or an overlap shows up as an offset that differs from it.
  int at = 0;
  std::set<QString> names;
  for (const Span& s : spans) {
    EXPECT_EQ(s.offset, at) << s.name.toStdString();
    EXPECT_GT(s.width, 0) << s.name.toStdString();
    EXPECT_TRUE(names.insert(s.name).second) << "twice: " << s.name.toStdString();
    at = s.offset + s.width;
  }
  // Bytes left over after the last field would pass the loop unnoticed; only the comparison with
  // the record size finds them.
  EXPECT_EQ(at, TypeParam::kSize);
}

TEST(RecordLayout, RacerRecordRepeatsTheRookieProfileThenItsTermFigures) {
  std::vector<Span> profile, term;
  vtx::SenshuRecord r;
  // Builds a visitor that appends to the given vector by reference, so the vector must outlive the
  // visit. The width stays 0 because only offsets and names are compared here.
  auto collect = [](std::vector<Span>& out) {
    return [&out](const vtx::FieldInfo& info, auto&) {
      out.push_back({info.offset, 0, info.name.toString()});
    };
  };
  vtx::SenshuRecord::ForEachProfileField(r, collect(profile));
  vtx::SenshuRecord::ForEachTermField(r, collect(term));
  const std::vector<Span> rookie = Spans<vtx::ShinjinRecord>();
  // Stops the test on a difference, since the loop below indexes both vectors by the same count.
  ASSERT_EQ(profile.size(), rookie.size());
  for (std::size_t i = 0; i < rookie.size(); ++i) {
    EXPECT_EQ(profile[i].name, rookie[i].name);
    EXPECT_EQ(profile[i].offset, rookie[i].offset);
  }
  // Term fields carry offsets from the start of the whole record, not from the start of the term
  // part, so the first one begins exactly where the profile ends.
  EXPECT_EQ(term.front().offset, vtx::SenshuRecord::kProfileSize);
  EXPECT_EQ(term.back().name, u"六コース三着回数"_s);
  // Pins both ends of the course block: the last 48 fields run from the first course's 勝率 to the
  // sixth course's 三着回数.
  EXPECT_EQ(term[term.size() - 48].name, u"一コース勝率"_s);
}

// The byte order and the place of a few fields, pinned by hand.
TEST(RecordLayout, DecodesLittleEndianFieldsAtTheirOffsets) {
  // The ID occupies bytes 1 to 4 without alignment: 78 56 34 12 must give 0x12345678, where a
  // big-endian read would give 0x78563412.
  const char day[] = {0x0C, 0x78, 0x56, 0x34, 0x12, 0x03, 0x01, 0x0C};
  vtx::KaisaibiRecord d;
  vtx::DecodeRecord(day, d);
  EXPECT_EQ(d.場コード, 12);
  EXPECT_EQ(d.開催ＩＤ, 0x12345678);
  EXPECT_EQ(d.日次, 3);
  EXPECT_EQ(d.日次種別コード, 1);
  EXPECT_EQ(d.RaceCount, 12);

  // 23, the double 45413.0 (2024-05-01), 版 2, 番組表内容 2, 競走成績内容 1, 144 races.
  const unsigned char header[] = {23, 0, 0, 0, 0, 0xA0, 0x2C, 0xE6, 0x40, 2, 2, 1, 0x90, 0x00};
  // The array is unsigned because 0xA0, 0xE6 and 0x90 do not fit a signed char in a braced
  // initialiser, hence the cast. The double starts at the odd offset 1, and the last two bytes,
  // 0x90 0x00, make 144.
  vtx::RaceFileHeader h;
  vtx::DecodeRecord(reinterpret_cast<const char*>(header), h);
  EXPECT_EQ(h.日付.serial, 45413.0);
  EXPECT_EQ(h.版, 2);
  EXPECT_EQ(h.競走成績内容, 1);
  EXPECT_EQ(h.RecordCount, 144);
}

// ------------------------------------------------------------ stored values

struct StoredCase {
  // Holds the conversion as a function, so that decoding runs inside the test body and not while
  // the static table is being built.
  const char* label;
  std::function<vt::Variant()> stored;
  vt::Variant expected;
};
// GoogleTest finds this overload through the argument's namespace and prints the label in place of
// a dump of the object's bytes.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.label; }

// The value the import stores for the field `name` of a record decoded from
// bytes set at the field's offset.
template <class R, class T>
vt::Variant StoredFromBytes(const QString& name, T raw) {
  // Starts from zeros, so that only the field under test carries a chosen value.
  QByteArray bytes(R::kSize, '\0');
  R probe;
  R::ForEachField(probe, [&](const vtx::FieldInfo& info, auto&) {
    // Writes sizeof(T) bytes, so T must have the field's stored width; a wider type would spill
    // into the next field. A qint16 of -1 becomes FF FF at the offset.
    if (info.name == name) qToLittleEndian<T>(raw, bytes.data() + info.offset);
  });
  R r;
  vtx::DecodeRecord(bytes.constData(), r);
  // A name that matches no field leaves this text in place. No expected value in the table is a
  // text, so a mistyped name fails the test and cannot pass as null.
  vt::Variant out = u"not found"_s;
  R::ForEachField(r, [&](const vtx::FieldInfo& info, const auto& m) {
    if (info.name == name) out = vtx::StoredValue(info, m);
  });
  return out;
}

// The same raw value can be kept or become null depending on the field and the record: 255 in 養成期
// is kept for a rookie but null for a racer. In the three cases around 16384 the stored value is
// the raw one less 16384, as 16379 gives -5 and 16400 gives 16.
const StoredCase kStored[] = {
    {"身長 255 (null field) is null",
     [] { return StoredFromBytes<vtx::SenshuRecord, quint8>(u"身長"_s, 255); }, vt::null},
    {"出走回数 255 (as read) is kept",
     [] { return StoredFromBytes<vtx::SenshuRecord, quint8>(u"出走回数"_s, 255); }, 255},
    {"出走回数 0 is 0", [] { return StoredFromBytes<vtx::SenshuRecord, quint8>(u"出走回数"_s, 0); }, 0},
    {"勝率 -1 is null", [] { return StoredFromBytes<vtx::SenshuRecord, qint16>(u"勝率"_s, -1); }, vt::null},
    {"course 平均Sタイミング 255 is null",
     [] { return StoredFromBytes<vtx::SenshuRecord, quint8>(u"三コース平均Sタイミング"_s, 255); }, vt::null},
    {"生年月日 -1 is null", [] { return StoredFromBytes<vtx::ShinjinRecord, double>(u"生年月日"_s, -1.0); },
     vt::null},
    {"養成期 255 of a rookie is kept",
     [] { return StoredFromBytes<vtx::ShinjinRecord, quint8>(u"養成期"_s, 255); }, 255},
    {"養成期 255 of a racer is null",
     [] { return StoredFromBytes<vtx::SenshuRecord, quint8>(u"養成期"_s, 255); }, vt::null},
    {"Ｓタイミング 16384 is 0",
     [] { return StoredFromBytes<vtx::ShussoRecord, qint16>(u"Ｓタイミング"_s, 16384); }, 0},
    {"チルト 16379 is -5", [] { return StoredFromBytes<vtx::ShussoRecord, qint16>(u"チルト"_s, 16379); }, -5},
    {"体重調整 -1 is null", [] { return StoredFromBytes<vtx::ShussoRecord, qint16>(u"体重調整"_s, -1); },
     vt::null},
    {"モーター評価ポイント 16400 is 16",
     [] { return StoredFromBytes<vtx::ShussoRecord, qint16>(u"モーター評価ポイント"_s, 16400); }, 16},
    {"的中払戻金 -1 (Long) is null",
     [] { return StoredFromBytes<vtx::ShussoRecord, qint32>(u"的中払戻金"_s, -1); }, vt::null},
    {"払戻金 -1 (as read) is kept",
     [] { return StoredFromBytes<vtx::HaraimodoshiRecord, qint32>(u"払戻金"_s, -1); }, -1},
    {"Boolean 1 is true (-1)", [] { return StoredFromBytes<vtx::KaisaiRecord, qint16>(u"準優制"_s, 1); }, -1},
    {"日数 6.0 is 6 days", [] { return StoredFromBytes<vtx::KaisaiRecord, double>(u"日数"_s, 6.0); }, 6.0},
};

class StoredValueTest : public testing::TestWithParam<StoredCase> {};
TEST_P(StoredValueTest, StoresWhatTheFieldSays) { EXPECT_EQ(GetParam().stored(), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(Fields, StoredValueTest, testing::ValuesIn(kStored));

struct TextCase {
  const char* label;
  QByteArray bytes;  // the 18 bytes of 名前
  QString expected;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

// The padding brings each entry to 18 bytes in CP932, not to 18 characters. Four double-byte
// characters take 8 bytes and need ten blanks, while 髙ﾀｶ takes 2 + 1 + 1 bytes and needs fourteen.
const TextCase kTexts[] = {
    {"four double-byte characters and ten blanks", vt::cp932::Encode(u"山田太郎"_s) + QByteArray(10, ' '),
     u"山田太郎"_s},
    {"a name filling every byte", vt::cp932::Encode(u"長谷川　真由美子様"_s), u"長谷川　真由美子様"_s},
    {"a full-width blank at the end stays", vt::cp932::Encode(u"山田　"_s) + QByteArray(12, ' '),
     u"山田　"_s},
    {"blanks inside stay", QByteArray("AB  CD") + QByteArray(12, ' '), u"AB  CD"_s},
    {"IBM extension and half-width kana", vt::cp932::Encode(u"髙ﾀｶ"_s) + QByteArray(14, ' '), u"髙ﾀｶ"_s},
};

class FixedTextTest : public testing::TestWithParam<TextCase> {};
TEST_P(FixedTextTest, DecodesAndTrimsTrailingAsciiBlanks) {
  // Another length would make the replacement below grow or shrink the record and shift the fields
  // behind the name.
  ASSERT_EQ(GetParam().bytes.size(), 18);
  QByteArray rec(vtx::ShinjinRecord::kSize, '\0');
  // The name lies at bytes 2 to 19 of the rookie record.
  rec.replace(2, 18, GetParam().bytes);
  vtx::ShinjinRecord r;
  vtx::DecodeRecord(rec.constData(), r);
  EXPECT_EQ(r.名前, GetParam().expected);
  // FixStrTrim must agree with the decoder on the same texts. For the name that already fills 18
  // bytes, the three added blanks fall beyond the limit and are cut; for the shorter ones they are
  // trimmed.
  EXPECT_EQ(basImport::FixStrTrim(GetParam().expected + u"   "_s, 18), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Texts, FixedTextTest, testing::ValuesIn(kTexts));

TEST(FixStrTrim, CutsToTheByteLength) {
  EXPECT_EQ(basImport::FixStrTrim(u"ABCDEFGH"_s, 5), u"ABCDE"_s);
  // Cutting comes before trimming: 優勝戦 takes 6 bytes and the two blanks fill bytes 7 and 8, so X
  // is cut off and the blanks become trailing. Trimming first would leave them in the result.
  EXPECT_EQ(basImport::FixStrTrim(u"優勝戦  X"_s, 8), u"優勝戦"_s);
}

// ------------------------------------------------------------ files

struct VersionCase {
  // The reader is wrapped to return nothing, which lets four readers with different result types
  // share one table.
  const char* kind;
  std::function<void(const QByteArray&)> read;
  int headerSize;
  QByteArray header;  // a sound header of the current version
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.kind; }

// The headers leave the version field at its default, so these cases also require that default to
// be the version the readers accept.
const VersionCase kVersionCases[] = {
    {"N", [](const QByteArray& b) { vtx::ReadShinjinFile(b); }, vtx::ShinjinHeader::kSize,
     vtgen::EncodeRecord(vtx::ShinjinHeader{})},
    {"S", [](const QByteArray& b) { vtx::ReadSenshuFile(b); }, vtx::SenshuHeader::kSize,
     vtgen::EncodeRecord(vtx::SenshuHeader{.年 = 2024, .期 = 1})},
    {"K", [](const QByteArray& b) { vtx::ReadKaisaiFile(b); }, vtx::KaisaiHeader::kSize,
     vtgen::EncodeRecord(vtx::KaisaiHeader{.年 = 2024, .月 = 5})},
    {"R", [](const QByteArray& b) { vtx::ReadRaceFile(b); }, vtx::RaceFileHeader::kSize,
     vtgen::EncodeRecord(vtx::RaceFileHeader{.日付 = {45413}})},
};

class FormatVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(FormatVersionTest, OtherVersionsAndShortFilesAreRefusedWithTheUpdateMessage) {
  const QString text =
      u"現在使用中のバージョンでは、このファイルをインポートすることができません。\r\n"
      u"ソフトウェアの更新を行ってください。"_s;
  // The 200 extra bytes make the file longer than its header, so that the refusal comes from
  // version 22 in the first byte and not from a lack of data.
  QByteArray v22(GetParam().headerSize + 200, '\0');
  v22[0] = 22;
  // The last variant carries the accepted version number 23 but nothing after it, so a correct
  // first byte alone must not be enough.
  for (const QByteArray& bytes : {v22, QByteArray(), QByteArray(1, 23)}) {
    try {
      GetParam().read(bytes);
      // Records the failure without leaving the test, so the remaining variants are still tried.
      ADD_FAILURE() << "read " << bytes.size() << " bytes";
    } catch (const vt::VbError& e) {
      EXPECT_EQ(e.Number(), vt::ErrFailure);
      EXPECT_EQ(e.Description(), text);
    }
  }
  ASSERT_EQ(GetParam().header.size(), GetParam().headerSize);
  EXPECT_NO_THROW(GetParam().read(GetParam().header));  // a header alone: no records
}
INSTANTIATE_TEST_SUITE_P(Kinds, FormatVersionTest, testing::ValuesIn(kVersionCases));

TEST(ReadFlatFile, DropsATrailingPartialRecord) {
  vtgen::VendorData data(7);
  vtx::KaisaiFile file = data.ScheduleFile(2024, 5);
  // Guarantees that there is a last record to lose and that others remain to compare.
  ASSERT_GE(file.records.size(), 10u);
  const QByteArray bytes = vtgen::EncodeKaisaiFile(file);
  // One missing byte is enough to make the last record partial; the header and the earlier records
  // must still come back equal.
  const vtx::KaisaiFile cut = vtx::ReadKaisaiFile(bytes.left(bytes.size() - 1));
  file.records.pop_back();
  EXPECT_EQ(cut, file);
}

// One venue-day with one race of `payouts` payouts.
vtx::RaceFile OneRace(quint8 seiseki, int payouts) {
  // The argument goes into the header field that decides whether pre-race records are part of the
  // file.
  vtx::RaceFile f = vtgen::VendorData(3).RaceDayFile(vt::ToSerial(2024, 5, 1), {.競走成績内容 = seiseki});
  f.days.resize(1);
  f.days[0].races.resize(1);
  // Cuts the generated payouts down or fills up with copies of the given record, so the count is
  // exact either way.
  f.days[0].races[0].payouts.resize(payouts, vtx::HaraimodoshiRecord{.勝式コード = 1});
  vtgen::SyncCounts(f);
  return f;
}

TEST(ReadRaceFile, TheHeaderDecidesWhetherPreRaceRecordsFollowTheEntrants) {
  for (quint8 seiseki : {0, 1, 2}) {
    for (int payouts : {0, 3}) {
      const vtx::RaceFile f = OneRace(seiseki, payouts);
      const QByteArray bytes = vtgen::EncodeRaceFile(f);
      // The value 2 leaves out the pre-race records; with 0 and 1 each boat has one in addition to
      // its entrant record.
      const int perBoat = vtx::ShussoRecord::kSize + (seiseki == 2 ? 0 : vtx::NyuryokuSanshoRecord::kSize);
      // Header 14, venue-day 8, race 58, 9 for each payout and six boats. The sizes are written
      // out by hand, so a changed record size fails here even if writer and reader still agree;
      // three payouts add 27 bytes.
      EXPECT_EQ(bytes.size(), 14 + 8 + 58 + 9 * payouts + 6 * perBoat) << int(seiseki) << " " << payouts;
      EXPECT_EQ(vtx::ReadRaceFile(bytes), f);
    }
  }
}

TEST(ReadRaceFile, MarksAFileCutInsideAVenueDayGroup) {
  vtx::RaceFile f = vtgen::VendorData(3).RaceDayFile(vt::ToSerial(2024, 5, 1), {.競走成績内容 = 1});
  ASSERT_GE(f.days.size(), 2u);
  f.days.resize(2);
  vtgen::SyncCounts(f);
  const QByteArray bytes = vtgen::EncodeRaceFile(f);
  // Half of what follows the header is one group only as long as both venue-days encode to the
  // same length; the cuts below rely on it.
  const int groupBytes = (bytes.size() - 14) / 2;

  // Cut inside the last entrant of the second venue-day's last race.
  const vtx::RaceFile cut = vtx::ReadRaceFile(bytes.left(bytes.size() - 40));
  EXPECT_TRUE(cut.incomplete);
  ASSERT_EQ(cut.days.size(), 2u);
  // The race with the cut entrant is dropped whole, along with the entrants already read for it,
  // while the venue-day and its earlier races stay.
  EXPECT_EQ(cut.days[1].races.size(), 11u);

  // Cut after a whole race: fewer races than the venue-day announced.
  const vtx::RaceFile shortDay = vtx::ReadRaceFile(bytes.left(14 + groupBytes + 8));
  // The 8 bytes kept after the first group are the second venue-day's whole record. Its race count
  // is therefore known, and none of those races follow.
  EXPECT_TRUE(shortDay.incomplete);

  // Cut inside the second venue-day record itself: dropped, nothing missing.
  const vtx::RaceFile topLevel = vtx::ReadRaceFile(bytes.left(14 + groupBytes + 5));
  // Only 5 of the record's 8 bytes are left, so no race count was announced that could go unmet.
  // This is treated like a trailing partial record of the flat files.
  EXPECT_FALSE(topLevel.incomplete);
  EXPECT_EQ(topLevel.days.size(), 1u);
  EXPECT_EQ(topLevel.days[0], f.days[0]);
}

TEST(LoadRecordFile, AFileLargerThanAnyRecordFileIsRefusedUnread) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"R20240501.vtx"_s);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_TRUE(f.resize(vt::limits::kRecordFile + 1));  // sparse: nothing is written
  f.close();
  try {
    vtx::LoadRecordFile(path);
    FAIL() << "read";
  } catch (const vt::VbError& e) {
    // A version refusal carries the same number, so the message is compared as well.
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), vtx::DamagedFileMessage());
  }
}

// ------------------------------------------------------------ mutations

// Whether every date of the records is one the program holds.
template <class R>
bool DatesHeld(const R& r) {
  // The visitor cannot stop early, so the result is gathered over all fields; a record without
  // dates yields true.
  bool held = true;
  R::ForEachField(r, [&held](const vtx::FieldInfo&, const auto& m) {
    // Decided at compile time, because members of other types need not have a serial.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(m)>, vtx::Date>) {
      held = held && vt::IsSerialInRange(m.serial);
    }
  });
  return held;
}
// Overload resolution prefers this template for vectors, as it is the more specialised one. An
// empty vector yields true.
template <class R>
bool DatesHeld(const std::vector<R>& records) {
  return std::all_of(records.begin(), records.end(), [](const R& r) { return DatesHeld(r); });
}
// Being no template, it wins over the generic version for a RaceFile. It looks at the header and
// at the race record of each race.
bool DatesHeld(const vtx::RaceFile& f) {
  bool held = DatesHeld(f.header);
  for (const auto& day : f.days) {
    for (const auto& race : day.races) held = held && DatesHeld(race.race);
  }
  return held;
}

// A reader, and whether what it read holds only dates the program holds.
struct MutatedFile {
  // The valid bytes are produced by a function, so that the generator runs in the test and not
  // during static initialisation.
  const char* kind;
  std::function<QByteArray()> valid;
  std::function<bool(const QByteArray&)> read;
};
void PrintTo(const MutatedFile& c, std::ostream* os) { *os << c.kind; }

vtx::RaceFile SmallRaceDay() {
  vtx::RaceFile f = vtgen::VendorData(5).RaceDayFile(vt::ToSerial(2024, 5, 1), {.競走成績内容 = 1});
  f.days.resize(2);
  for (auto& day : f.days) day.races.resize(2);
  // Has to follow both resizes, since the counts depend on the final number of venue-days and
  // races.
  vtgen::SyncCounts(f);
  return f;
}

// Cutting at 800 or 2000 bytes may split a record, which the flat-file readers drop; the result
// still has to read as a valid file.
const MutatedFile kMutatedFiles[] = {
    {"N", [] { return vtgen::EncodeShinjinFile(vtgen::VendorData(5).RookieFile(2024, 1)).left(800); },
     [](const QByteArray& b) { return DatesHeld(vtx::ReadShinjinFile(b).records); }},
    {"S", [] { return vtgen::EncodeSenshuFile(vtgen::VendorData(5).RacerFile(2023, 2)).left(2000); },
     [](const QByteArray& b) { return DatesHeld(vtx::ReadSenshuFile(b).records); }},
    {"K", [] { return vtgen::EncodeKaisaiFile(vtgen::VendorData(5).ScheduleFile(2024, 5)); },
     [](const QByteArray& b) { return DatesHeld(vtx::ReadKaisaiFile(b).records); }},
    {"R", [] { return vtgen::EncodeRaceFile(SmallRaceDay()); },
     [](const QByteArray& b) { return DatesHeld(vtx::ReadRaceFile(b)); }},
};

class MutatedFileTest : public testing::TestWithParam<MutatedFile> {};

// Each variant of a sound file reads, with every date one the program holds,
// or is refused with the reader's error; never a crash.
TEST_P(MutatedFileTest, ReadsOrIsRefusedWithTheReadersError) {
  const QByteArray valid = GetParam().valid();
  // A sound file that is refused or holds a bad date ends the test here, before any variant could
  // be blamed.
  ASSERT_TRUE(GetParam().read(valid));
  int read = 0, refused = 0;
  for (const QByteArray& variant : testsupport::Mutations(valid, 3000, 19)) {
    try {
      // A variant that reads but holds a date out of range fails the test, yet still counts as
      // read.
      EXPECT_TRUE(GetParam().read(variant));
      ++read;
    } catch (const vt::VbError& e) {
      // Only VbError is caught; an exception of another type escapes to GoogleTest and fails the
      // test.
      ASSERT_EQ(e.Number(), vt::ErrFailure) << e.what();
      ++refused;
    }
  }
  // Both outcomes occur: the variants reach past the first checks.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MutatedFileTest, testing::ValuesIn(kMutatedFiles),
                         [](const testing::TestParamInfo<MutatedFile>& p) {
                           // Names the instances by their letter instead of an index, which keeps
                           // failures readable.
                           return std::string(p.param.kind);
                         });

}  // namespace
