#include "platform/cab.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <map>

#include <zlib.h>

#include "platform/inputlimits.h"
#include "platform/vberror.h"
#include "support/memorywatch.h"
#include "support/mutations.h"
#include "support/raised.h"
#include "support/vtxwriter.h"

using namespace Qt::StringLiterals;

namespace {

const QString kUnpackFailed = u"データ ファイルの解凍に失敗しました。"_s;

// Bytes that do not compress to nothing and span several data blocks.
QByteArray SampleContent(int size) {
  QByteArray b(size, '\0');
  quint32 x = 12345;
  for (int i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = static_cast<char>((i % 7 == 0) ? (x >> 24) : 'A' + i % 13);
  }
  return b;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CabTest : public testing::Test {
 protected:
  QString Archive(const QString& name, const QByteArray& bytes) {
    const QString path = src_.filePath(name);
    vtgen::WriteFile(path, bytes);
    return path;
  }
  QStringList OutFiles() const { return QDir(out_.path()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir src_, out_;
};

struct UnpackedArchive {
  const char* label;
  QString archiveName;
  QString memberName;
};
void PrintTo(const UnpackedArchive& c, std::ostream* os) { *os << c.label; }

class CabUnpackTest : public CabTest, public testing::WithParamInterface<UnpackedArchive> {};

TEST_P(CabUnpackTest, UnpacksTheRecordFileUnderItsOwnName) {
  const QByteArray content = SampleContent(150000);
  const QString archive = Archive(GetParam().archiveName, vtgen::MakeCab({{GetParam().memberName, content}}));

  EXPECT_NE(vt::CabCheckArchive(archive, 1), 0);
  EXPECT_NE(vt::CabCheckArchive(archive, 2), 0);
  const QStringList paths = vt::CabExtractRecordFiles(archive, out_.path());

  ASSERT_EQ(paths, QStringList{QDir(out_.path()).filePath(GetParam().memberName)});
  EXPECT_EQ(ReadAll(paths[0]), content);
  EXPECT_EQ(OutFiles(), QStringList{GetParam().memberName});

  // Into memory: the same member, the same bytes.
  const std::vector<vt::RecordFileBytes> files = vt::CabUnpackRecordFiles(archive);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, GetParam().memberName);
  EXPECT_EQ(files[0].bytes, content);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, CabUnpackTest,
    testing::Values(UnpackedArchive{"named like its record file", u"R20240501.vtd"_s, u"R20240501.vtx"_s},
                    UnpackedArchive{"renamed by a browser", u"R20240514 (1).vtd"_s, u"R20240514.vtx"_s},
                    UnpackedArchive{"member named otherwise", u"R20240514.vtd"_s, u"data.vtx"_s},
                    UnpackedArchive{"extension in capitals", u"K202405.vtd"_s, u"k202405.VTX"_s}));

TEST_F(CabTest, ReplacesAnEarlierFileAndWritesOnlyTheRecordFiles) {
  vtgen::WriteFile(QDir(out_.path()).filePath(u"K202405.vtx"_s), "old contents that are longer");
  const QString archive = Archive(
      u"K202405.vtd"_s,
      vtgen::MakeCab({{u"readme.txt"_s, "hello"}, {u"K202405.vtx"_s, "new"}, {u"S2024A.vtx"_s, "other"}}));

  const QStringList paths = vt::CabExtractRecordFiles(archive, out_.path());

  ASSERT_EQ(paths.size(), 2);
  EXPECT_EQ(ReadAll(paths[0]), "new");
  EXPECT_EQ(ReadAll(paths[1]), "other");
  QStringList files = OutFiles();
  files.sort();
  EXPECT_EQ(files, (QStringList{u"K202405.vtx"_s, u"S2024A.vtx"_s}));
}

struct RefusedArchive {
  const char* label;
  std::function<QByteArray()> bytes;
  bool headersSound;  // mode 1 accepts it (only the full test finds the fault)
};
void PrintTo(const RefusedArchive& c, std::ostream* os) { *os << c.label; }

QByteArray Sound() { return vtgen::MakeCab({{u"R20240501.vtx"_s, SampleContent(90000)}}); }

const RefusedArchive kRefused[] = {
    {"parent folder in a member name",
     [] {
       return vtgen::MakeCab({{u"R20240501.vtx"_s, "x"}, {u"../R20240501.vtx"_s, "evil"}});
     },
     false},
    {"member in a sub-folder",
     [] {
       return vtgen::MakeCab({{u"sub\\R20240501.vtx"_s, "evil"}});
     },
     false},
    {"absolute member name",
     [] {
       return vtgen::MakeCab({{u"/tmp/R20240501.vtx"_s, "evil"}});
     },
     false},
    {"drive in a member name",
     [] {
       return vtgen::MakeCab({{u"C:R20240501.vtx"_s, "evil"}});
     },
     false},
    {"member named ..",
     [] {
       return vtgen::MakeCab({{u"R20240501.vtx"_s, "x"}, {u".."_s, "evil"}});
     },
     false},
    {"no record file",
     [] {
       return vtgen::MakeCab({{u"readme.txt"_s, "x"}});
     },
     true},
    {"control character in a member name",
     [] {
       return vtgen::MakeCab({{u"R2024\n0501.vtx"_s, "evil"}});
     },
     false},
    {"record file twice",
     [] {
       return vtgen::MakeCab({{u"R20240501.vtx"_s, "a"}, {u"r20240501.vtx"_s, "b"}});
     },
     true},
    {"cut short",
     [] {
       QByteArray b = Sound();
       return b.left(b.size() / 2);
     },
     false},
    {"damaged data block",
     [] {
       QByteArray b = Sound();
       b[b.size() - 100] = static_cast<char>(b[b.size() - 100] ^ 0x5A);
       return b;
     },
     true},
    {"not a cabinet", [] { return QByteArray(4096, 'Z'); }, false},
    {"empty file", [] { return QByteArray(); }, false},
};

class CabRefusedTest : public CabTest, public testing::WithParamInterface<RefusedArchive> {};

TEST_P(CabRefusedTest, IsRefusedAndWritesNothing) {
  const QString archive = Archive(u"R20240501.vtd"_s, GetParam().bytes());

  if (GetParam().headersSound) {
    EXPECT_NE(vt::CabCheckArchive(archive, 1), 0);
  } else {
    EXPECT_EQ(vt::CabCheckArchive(archive, 1), 0);
    EXPECT_EQ(vt::CabCheckArchive(archive, 2), 0);
  }
  try {
    vt::CabExtractRecordFiles(archive, out_.path());
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), kUnpackFailed);
  }
  EXPECT_TRUE(OutFiles().isEmpty()) << OutFiles().join(u' ').toStdString();
  try {
    vt::CabUnpackRecordFiles(archive);
    FAIL() << "no error unpacking into memory";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), kUnpackFailed);
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, CabRefusedTest, testing::ValuesIn(kRefused));

TEST_F(CabTest, FullTestFindsADamagedDataBlockThatTheHeadersHide) {
  QByteArray b = Sound();
  b[b.size() - 100] = static_cast<char>(b[b.size() - 100] ^ 0x5A);
  const QString archive = Archive(u"R20240501.vtd"_s, b);

  EXPECT_NE(vt::CabCheckArchive(archive, 1), 0);
  EXPECT_EQ(vt::CabCheckArchive(archive, 2), 0);
}

TEST_F(CabTest, MissingArchiveFailsTheTestAndTheUnpack) {
  const QString archive = src_.filePath(u"R20240501.vtd"_s);
  EXPECT_EQ(vt::CabCheckArchive(archive, 2), 0);
  EXPECT_THROW(vt::CabExtractRecordFiles(archive, out_.path()), vt::VbError);
}

TEST_F(CabTest, UnwritableFolderIsAFileError) {
  const QString archive = Archive(u"R20240501.vtd"_s, Sound());
  try {
    vt::CabExtractRecordFiles(archive, out_.filePath(u"no/such/folder"_s));
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrPathFileAccess);
    EXPECT_TRUE(e.Description().contains(u"R20240501.vtx"_s)) << e.what();
  }
}

// ------------------------------------------------------------ unwritten bytes

// Bytes as good as random, the same in every run.
QByteArray Noise(int size) {
  QByteArray b(size, '\0');
  quint32 x = 1;
  for (int i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = static_cast<char>(x >> 16);
  }
  return b;
}

// R20240501.vtx as the bytes of one stored data block, the folder labelled
// with another compression type: the decoder reads them as its own data.
QByteArray Relabelled(quint16 compression, const QByteArray& bytes) {
  return vtgen::MakeRawCab({{compression, {{bytes, bytes.size()}}}}, {{"R20240501.vtx", bytes.size(), 0}});
}

// Archives with sound headers and block checksums whose packed data make
// the unpacking copy bytes of its window that nothing wrote: what memory
// held before (the checksums cover only the packed bytes). The full test
// and both unpacks refuse them, and nothing is written.
struct UnwrittenCase {
  const char* label;
  std::function<QByteArray()> bytes;
};
void PrintTo(const UnwrittenCase& c, std::ostream* os) { *os << c.label; }

const UnwrittenCase kUnwritten[] = {
    {"MSZIP data reaching back before their folder", [] { return vtgen::CabReachingBeforeItsFolder(); }},
    {"MSZIP data of the second folder reaching back into the first's",
     [] {
       // The first folder a sound one: its decoder's memory, given back,
       // holds what it unpacked.
       const QByteArray z = qCompress(SampleContent(1032), 9);
       const vtgen::CabBlock sound{"CK" + z.mid(6, z.size() - 10), 1032};
       return vtgen::MakeRawCab({{1, {sound}}, {1, {vtgen::MszipBlockReachingBeforeItsFolder()}}},
                                {{"K202405.vtx", 1032, 0, 0}, {"R20240501.vtx", 1032, 0, 1}});
     }},
    {"stored bytes read as Quantum data", [] { return Relabelled(0x0F02, Noise(160)); }},
    // The library's LZX decoder checks how far back its matches reach.
    {"stored bytes read as LZX data", [] { return Relabelled(0x0F03, Noise(160)); }},
};

class CabUnwrittenTest : public CabTest, public testing::WithParamInterface<UnwrittenCase> {};

TEST_P(CabUnwrittenTest, IsRefusedAndWritesNothing) {
  const QString archive = Archive(u"R20240501.vtd"_s, GetParam().bytes());
  EXPECT_NE(vt::CabCheckArchive(archive, 1), 0);
  EXPECT_EQ(vt::CabCheckArchive(archive, 2), 0);
  const auto [number, text] = testsupport::Raised([&] { vt::CabExtractRecordFiles(archive, out_.path()); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, kUnpackFailed);
  EXPECT_TRUE(OutFiles().isEmpty()) << OutFiles().join(u' ').toStdString();
  const auto [inMemory, inMemoryText] = testsupport::Raised([&] { vt::CabUnpackRecordFiles(archive); });
  EXPECT_EQ(inMemory, vt::ErrFailure);
  EXPECT_EQ(inMemoryText, kUnpackFailed);
}

INSTANTIATE_TEST_SUITE_P(Archives, CabUnwrittenTest, testing::ValuesIn(kUnwritten));

// ------------------------------------------------------------ sizes

// A cabinet of members that hold nothing but zero bytes, written by hand:
// one MSZIP folder of 32 KB blocks, each block the same few dozen bytes, so
// that a member of a gigabyte takes a couple of megabytes. The members
// follow each other in the folder, or start where `offsets` says. The
// header may list `folders` copies of the folder (the members are in the
// first).
QByteArray ZeroCab(const std::vector<std::pair<QByteArray, qint64>>& members,
                   const std::vector<qint64>& offsets = {}, int folders = 1) {
  constexpr qint64 kBlock = 32768;
  std::vector<vtgen::CabEntry> entries;
  qint64 offset = 0, total = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    const auto& [name, size] = members[i];
    if (!offsets.empty()) offset = offsets[i];
    entries.push_back({name, size, offset});
    total = std::max(total, offset + size);
    offset += size;
  }
  const qint64 blocks = (total + kBlock - 1) / kBlock;
  if (blocks > 65535) throw std::runtime_error("too large for one folder");
  // A block: "CK" and a whole raw deflate stream (qCompress gives a length,
  // a zlib header and an Adler-32 around it).
  auto block = [](qint64 size) -> QByteArray {
    const QByteArray z = qCompress(QByteArray(size, '\0'), 9);
    return QByteArray("CK") + z.mid(6, z.size() - 10);
  };
  vtgen::CabFolder folder;
  const QByteArray full = block(kBlock);
  for (qint64 i = 0; i < blocks; ++i) {
    const qint64 size = std::min(kBlock, total - i * kBlock);
    folder.blocks.push_back({size == kBlock ? full : block(size), size});
  }
  return vtgen::MakeRawCab({folder}, entries, folders);
}

TEST_F(CabTest, AMemberDeclaringAGigabyteIsRefusedWithoutUnpackingIt) {
  const QString archive = Archive(u"R20240501.vtd"_s, ZeroCab({{"R20240501.vtx", qint64{1} << 30}}));
  ASSERT_LT(QFileInfo(archive).size(), 4 * vt::limits::kMiB);

  const qint64 before = testsupport::ResidentMemory();
  testsupport::ResetPeakMemory();
  EXPECT_EQ(vt::CabCheckArchive(archive, 1), 0);
  EXPECT_EQ(vt::CabCheckArchive(archive, 2), 0);
  try {
    vt::CabExtractRecordFiles(archive, out_.path());
    FAIL() << "unpacked";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), kUnpackFailed);
  }
  EXPECT_LT(testsupport::PeakMemory() - before, 100 * vt::limits::kMiB);
  EXPECT_TRUE(OutFiles().isEmpty()) << OutFiles().join(u' ').toStdString();
}

// Members up to the size of the largest record file unpack; one byte more,
// or more record files together than one archive may bring, and nothing is
// written.
struct SizeCase {
  const char* label;
  std::vector<std::pair<QByteArray, qint64>> members;
  bool unpacks;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.label; }

class CabSizeTest : public CabTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(CabSizeTest, RecordFilesUpToTheBoundUnpack) {
  const QString archive = Archive(u"R20240501.vtd"_s, ZeroCab(GetParam().members));
  if (!GetParam().unpacks) {
    EXPECT_THROW(vt::CabExtractRecordFiles(archive, out_.path()), vt::VbError);
    EXPECT_TRUE(OutFiles().isEmpty()) << OutFiles().join(u' ').toStdString();
    EXPECT_THROW(vt::CabUnpackRecordFiles(archive), vt::VbError);
    return;
  }
  EXPECT_NE(vt::CabCheckArchive(archive, 2), 0);
  const QStringList paths = vt::CabExtractRecordFiles(archive, out_.path());
  ASSERT_EQ(paths.size(), static_cast<qsizetype>(GetParam().members.size()));
  for (qsizetype i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(QFileInfo(paths[i]).size(), GetParam().members[static_cast<size_t>(i)].second);
  }
  EXPECT_EQ(OutFiles().size(), paths.size());
}

constexpr qint64 kMax = vt::limits::kRecordFile;
INSTANTIATE_TEST_SUITE_P(Archives, CabSizeTest,
                         testing::Values(SizeCase{"the largest record file", {{"R20240501.vtx", kMax}}, true},
                                         SizeCase{"one byte more", {{"R20240501.vtx", kMax + 1}}, false},
                                         SizeCase{"one byte more in the second member",
                                                  {{"K202405.vtx", 1000}, {"R20240501.vtx", kMax + 1}},
                                                  false},
                                         SizeCase{"a large member that is not a record file",
                                                  {{"readme.txt", kMax + 1}, {"R20240501.vtx", 10}},
                                                  false},
                                         SizeCase{"four record files of the largest size",
                                                  {{"N2024A.vtx", kMax},
                                                   {"S2024A.vtx", kMax},
                                                   {"K202405.vtx", kMax},
                                                   {"R20240501.vtx", kMax}},
                                                  true},
                                         SizeCase{"five record files of the largest size",
                                                  {{"N2024A.vtx", kMax},
                                                   {"S2024A.vtx", kMax},
                                                   {"K202405.vtx", kMax},
                                                   {"R20240501.vtx", kMax},
                                                   {"R20240502.vtx", kMax}},
                                                  false}));

// Archives whose every member passes the bound of a record file, but that
// together would make the archive test or the unpack read far more than one
// archive brings: refused from the headers by the test and the unpack alike,
// with nothing written.
struct BoundCase {
  const char* label;
  std::function<QByteArray()> bytes;
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.label; }

std::vector<std::pair<QByteArray, qint64>> Members(int count, qint64 size) {
  std::vector<std::pair<QByteArray, qint64>> m;
  for (int i = 0; i < count; ++i) m.emplace_back("R2024" + QByteArray::number(10000 + i) + ".vtx", size);
  return m;
}

const BoundCase kBounds[] = {
    {"more members than an archive holds",
     [] { return ZeroCab(Members(vt::limits::kArchiveMembers + 1, 10)); }},
    {"two members on the same bytes", [] { return ZeroCab(Members(2, 1000), {0, 0}); }},
    {"a member starting inside the one before", [] { return ZeroCab(Members(2, 1000), {0, 999}); }},
    {"four largest members on one folder's bytes",
     [] { return ZeroCab(Members(4, kMax), {0, 0, 0, 0}); }},
    {"a small member beyond what an archive brings",
     [] { return ZeroCab(Members(1, 10), {vt::limits::kArchiveRecordFiles}); }},
    {"members together beyond what an archive brings",
     [] {
       auto m = Members(3, kMax);
       m.emplace_back("readme.txt", kMax);
       m.emplace_back("notes.txt", 10);
       return ZeroCab(m);
     }},
};

class CabBoundTest : public CabTest, public testing::WithParamInterface<BoundCase> {};

TEST_P(CabBoundTest, IsRefusedFromTheHeaders) {
  const QString archive = Archive(u"R20240501.vtd"_s, GetParam().bytes());
  EXPECT_EQ(vt::CabCheckArchive(archive, 1), 0);
  EXPECT_EQ(vt::CabCheckArchive(archive, 2), 0);
  const auto [number, text] = testsupport::Raised([&] { vt::CabExtractRecordFiles(archive, out_.path()); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, kUnpackFailed);
  EXPECT_TRUE(OutFiles().isEmpty()) << OutFiles().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Archives, CabBoundTest, testing::ValuesIn(kBounds));

// The largest number of members a cabinet can hold, every one the size of
// the largest record file and all on the same bytes: a couple of megabytes
// that would unpack to two tebibytes.
TEST_F(CabTest, TheMostMembersACabinetHoldsOnOneFolderAreRefusedWithoutUnpacking) {
  const QString archive = Archive(u"R20240501.vtd"_s, ZeroCab(Members(65535, kMax), std::vector<qint64>(65535, 0)));
  ASSERT_LT(QFileInfo(archive).size(), 4 * vt::limits::kMiB);

  const qint64 before = testsupport::ResidentMemory();
  testsupport::ResetPeakMemory();
  EXPECT_EQ(vt::CabCheckArchive(archive, 2), 0);
  const auto [number, text] = testsupport::Raised([&] { vt::CabExtractRecordFiles(archive, out_.path()); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, kUnpackFailed);
  if (testsupport::MemoryIsMeasurable()) {
    EXPECT_LT(testsupport::PeakMemory() - before, 100 * vt::limits::kMiB);
  }
  EXPECT_TRUE(OutFiles().isEmpty()) << OutFiles().join(u' ').toStdString();
}

// A header that declares the most entries a cabinet can hold, every one
// written out behind it: refused from the header, without reading the
// entries (some megabytes) through the library, by the test and the unpack
// alike.
struct CrowdedCase {
  const char* label;
  std::function<QByteArray()> bytes;
};
void PrintTo(const CrowdedCase& c, std::ostream* os) { *os << c.label; }

const CrowdedCase kCrowded[] = {
    {"65,535 members", [] { return ZeroCab(Members(65535, 10), std::vector<qint64>(65535, 0)); }},
    {"65,535 folders", [] { return ZeroCab(Members(1, 10), {}, 65535); }},
};

class CabCrowdedTest : public CabTest, public testing::WithParamInterface<CrowdedCase> {};

TEST_P(CabCrowdedTest, IsRefusedFromTheHeaderAlone) {
  const QString archive = Archive(u"R20240501.vtd"_s, GetParam().bytes());
  ASSERT_GT(QFileInfo(archive).size(), 500 * 1024);
  const qint64 before = testsupport::BytesReadByThisThread();
  if (before < 0) GTEST_SKIP() << "the system keeps no count of a thread's reads";

  EXPECT_EQ(vt::CabCheckArchive(archive, 1), 0);
  EXPECT_EQ(vt::CabCheckArchive(archive, 2), 0);
  const auto [number, text] = testsupport::Raised([&] { vt::CabExtractRecordFiles(archive, out_.path()); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, kUnpackFailed);
  EXPECT_THROW(vt::CabUnpackRecordFiles(archive), vt::VbError);

  // Four headers, not four walks over the entries.
  EXPECT_LT(testsupport::BytesReadByThisThread() - before, 64 * 1024);
  EXPECT_TRUE(OutFiles().isEmpty()) << OutFiles().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Archives, CabCrowdedTest, testing::ValuesIn(kCrowded));

// Members listed in another order than their folder holds them unpack, each
// under its own name, and the paths come in the archive's order.
TEST_F(CabTest, MembersListedOutOfTheirFoldersOrderUnpack) {
  const QString archive =
      Archive(u"R20240501.vtd"_s, ZeroCab({{"R20240501.vtx", 70000}, {"K202405.vtx", 5000}}, {5000, 0}));
  EXPECT_NE(vt::CabCheckArchive(archive, 2), 0);
  const QStringList paths = vt::CabExtractRecordFiles(archive, out_.path());
  ASSERT_EQ(paths.size(), 2);
  EXPECT_TRUE(paths[0].endsWith(u"R20240501.vtx"_s));
  EXPECT_EQ(QFileInfo(paths[0]).size(), 70000);
  EXPECT_EQ(QFileInfo(paths[1]).size(), 5000);
}

// ------------------------------------------------------------ shared history

// `bytes` packed as MSZIP blocks that unpack to `sizes`, each block's
// deflate stream given the 32 KB unpacked before it in its folder as its
// history, so that its matches reach back into the block before.
std::vector<vtgen::CabBlock> MszipBlocks(const QByteArray& bytes, const std::vector<int>& sizes) {
  std::vector<vtgen::CabBlock> blocks;
  qsizetype at = 0;
  for (const int size : sizes) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) ADD_FAILURE();
    const qsizetype history = std::min<qsizetype>(at, 32768);
    if (history > 0) {
      deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(bytes.constData() + at - history),
                           static_cast<uInt>(history));
    }
    QByteArray packed(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(size))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData() + at));
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    blocks.push_back({"CK" + packed, size});
    at += size;
  }
  return blocks;
}

// Folders of MSZIP blocks whose matches reach into the block before: the
// record files unpack into memory to the bytes packed, and to the same
// bytes as on disk. A folder whose block before the last is short is read
// alike both ways (packers fill every block but the last).
struct HistoryCase {
  const char* label;
  std::vector<std::vector<int>> folders;  // the blocks' unpacked sizes
  std::vector<vtgen::CabEntry> members;   // K202405.vtx and R20240501.vtx
  bool asPacked;  // false: whatever the archive gives, the same both ways
};
void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.label; }

const HistoryCase kHistory[] = {
    {"one member over three blocks", {{32768, 32768, 9000}}, {{"R20240501.vtx", 74536, 0, 0}}, true},
    {"members crossing a block's end, a gap between them",
     {{32768, 32768, 32768, 100}},
     {{"K202405.vtx", 40000, 20000, 0}, {"R20240501.vtx", 30000, 61000, 0}},
     true},
    {"a member in each of two folders",
     {{32768, 4000}, {32768, 32768, 1}},
     {{"K202405.vtx", 36768, 0, 0}, {"R20240501.vtx", 65537, 0, 1}},
     true},
    {"a member ending one byte into the second of three blocks",
     {{32768, 32768, 32768}},
     {{"R20240501.vtx", 32769, 0, 0}},
     true},
    {"a short block before the last", {{32768, 20000, 12000}}, {{"R20240501.vtx", 64768, 0, 0}}, false},
};

class CabHistoryTest : public CabTest, public testing::WithParamInterface<HistoryCase> {};

TEST_P(CabHistoryTest, UnpacksInMemoryAsOnDisk) {
  const HistoryCase& c = GetParam();
  std::vector<vtgen::CabFolder> folders;
  std::vector<QByteArray> contents;
  for (size_t d = 0; d < c.folders.size(); ++d) {
    int total = 0;
    for (const int size : c.folders[d]) total += size;
    // Each folder's bytes its own.
    contents.push_back(SampleContent(total + 7 * static_cast<int>(d)).right(total));
    folders.push_back({1, MszipBlocks(contents.back(), c.folders[d])});
  }
  const QString archive = Archive(u"R20240501.vtd"_s, vtgen::MakeRawCab(folders, c.members));
  std::map<QString, QByteArray> onDisk;
  try {
    for (const QString& path : vt::CabExtractRecordFiles(archive, out_.path())) {
      onDisk[QFileInfo(path).fileName()] = ReadAll(path);
    }
  } catch (const vt::VbError&) {
    ASSERT_FALSE(c.asPacked);
  }
  std::map<QString, QByteArray> inMemory;
  try {
    for (vt::RecordFileBytes& f : vt::CabUnpackRecordFiles(archive)) inMemory[f.name] = std::move(f.bytes);
  } catch (const vt::VbError&) {
    ASSERT_FALSE(c.asPacked);
  }
  EXPECT_EQ(inMemory, onDisk);
  if (!c.asPacked) return;
  ASSERT_EQ(inMemory.size(), c.members.size());
  for (const vtgen::CabEntry& m : c.members) {
    const QByteArray expected = contents[m.folder].mid(m.offset, m.size);
    EXPECT_EQ(inMemory[QString::fromLatin1(m.name)], expected) << m.name.constData();
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, CabHistoryTest, testing::ValuesIn(kHistory));

// ------------------------------------------------------------ mutations

// Each variant of a sound archive unpacks its record files, none larger than
// the bound, or is refused with the unpack error and writes nothing; the
// archive test answers either way without raising.
TEST_F(CabTest, MutatedArchivesUnpackOrAreRefused) {
  const QByteArray valid =
      vtgen::MakeCab({{u"R20240501.vtx"_s, SampleContent(6000)}, {u"K202405.vtx"_s, "meetings"}});
  const QString archive = src_.filePath(u"R20240501.vtd"_s);
  int unpacked = 0, refused = 0;
  for (const QByteArray& variant : testsupport::Mutations(valid, 2000, 19)) {
    QFile::remove(archive);  // written anew, not truncated: no flush of the old one
    vtgen::WriteFile(archive, variant);
    vt::CabCheckArchive(archive, 2);
    bool onDisk = false;
    std::map<QString, QByteArray> written;
    try {
      for (const QString& path : vt::CabExtractRecordFiles(archive, out_.path())) {
        EXPECT_LE(QFileInfo(path).size(), vt::limits::kRecordFile);
        written[QFileInfo(path).fileName()] = ReadAll(path);
        QFile::remove(path);
      }
      ++unpacked;
      onDisk = true;
    } catch (const vt::VbError& e) {
      ASSERT_EQ(e.Number(), vt::ErrFailure) << e.what();
      ++refused;
    }
    ASSERT_TRUE(OutFiles().isEmpty()) << OutFiles().join(u' ').toStdString();
    // Into memory the variant is taken or refused alike, and gives the
    // same bytes.
    try {
      std::map<QString, QByteArray> inMemory;
      for (const vt::RecordFileBytes& f : vt::CabUnpackRecordFiles(archive)) inMemory[f.name] = f.bytes;
      EXPECT_TRUE(onDisk);
      EXPECT_EQ(inMemory, written);
    } catch (const vt::VbError& e) {
      ASSERT_EQ(e.Number(), vt::ErrFailure) << e.what();
      EXPECT_FALSE(onDisk);
    }
  }
  EXPECT_GT(unpacked, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
