#include "platform/lzh.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/inputlimits.h"
#include "platform/vberror.h"
#include "support/lzhwriter.h"
#include "support/memorywatch.h"
#include "support/mutations.h"
#include "support/raised.h"
#include "support/testpaths.h"
#include "support/vtxwriter.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDamaged = u"圧縮ファイルが壊れているため、読み取れません。\r\n"_s;

// The text a damaged archive raises, with its reason.
QString Damaged(const QString& reason) { return kDamaged + reason; }

// Lines shaped like a day's race text (code page 932, CR LF), the same in
// every run for a seed.
QByteArray TextLike(qsizetype size, quint32 seed = 1) {
  static const char* const kFragments[] = {"STARTB\r\n",
                                           "24BBGN\r\n",
                                           "\x91\xe5\x81\x40\x91\xba",
                                           "\x81\x6d\x94\xd4\x91\x67\x81\x6e",
                                           " 1R ",
                                           "  4321",
                                           " 52.31",
                                           " 6.45",
                                           "\x82\x50\x82\x52\x81\x46\x82\x51\x82\x4f",
                                           "\r\n",
                                           "    ",
                                           "-------",
                                           "\xd3\xb0\xc0\xb0 ",
                                           "FINALB\r\n"};
  QByteArray b;
  b.reserve(size + 16);
  quint32 x = seed;
  while (b.size() < size) {
    x = x * 1103515245u + 12345u;
    b += kFragments[(x >> 16) % (sizeof(kFragments) / sizeof(kFragments[0]))];
  }
  b.truncate(size);
  return b;
}

// Bytes as good as random, the same in every run for a seed.
QByteArray Noise(qsizetype size, quint32 seed = 7) {
  QByteArray b(size, '\0');
  quint32 x = seed;
  for (char& c : b) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return b;
}

// What libarchive itself delivers of the first member before it stops, and
// how it stops (0 at the member's end, else the error of archive_read_data).
struct Delivered {
  qint64 bytes = 0;
  la_ssize_t end = 0;
};
Delivered DeliveredByTheLibrary(const QByteArray& archive) {
  std::unique_ptr<struct archive, int (*)(struct archive*)> a(archive_read_new(), archive_read_free);
  archive_read_support_format_lha(a.get());
  Delivered d;
  archive_entry* entry = nullptr;
  if (archive_read_open_memory(a.get(), archive.constData(), static_cast<size_t>(archive.size())) !=
          ARCHIVE_OK ||
      archive_read_next_header(a.get(), &entry) != ARCHIVE_OK) {
    d.end = ARCHIVE_FATAL;
    return d;
  }
  char buffer[4096];
  for (;;) {
    const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
    if (n <= 0) {
      d.end = n;
      return d;
    }
    d.bytes += n;
  }
}

// ------------------------------------------------------------ round trips

struct RoundTrip {
  const char* label;
  std::function<QByteArray()> content;
  vtgen::LzhMethod method;
};
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.label; }

class LzhRoundTripTest : public testing::TestWithParam<RoundTrip> {};

TEST_P(LzhRoundTripTest, UnpacksToTheSameBytes) {
  const QByteArray content = GetParam().content();
  const QByteArray archive = vtgen::MakeLzh("K260806.TXT", content, GetParam().method);

  const vt::LzhMember m = vt::LzhUnpack(archive);
  EXPECT_EQ(m.name, u"K260806.TXT"_s);
  EXPECT_EQ(m.bytes.size(), content.size());
  EXPECT_TRUE(m.bytes == content);
  QString reason = u"not set"_s;
  EXPECT_TRUE(vt::LzhIsSound(archive, &reason));
  EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Members, LzhRoundTripTest,
    testing::Values(
        RoundTrip{"nothing", [] { return QByteArray(); }, vtgen::LzhMethod::Lh5},
        RoundTrip{"one byte", [] { return QByteArray("x"); }, vtgen::LzhMethod::Lh5},
        RoundTrip{"two equal bytes", [] { return QByteArray("\r\r"); }, vtgen::LzhMethod::Lh5},
        RoundTrip{"every byte value once", [] { return Noise(256, 3); }, vtgen::LzhMethod::Lh5},
        RoundTrip{"text of one window", [] { return TextLike(8192); }, vtgen::LzhMethod::Lh5},
        RoundTrip{"text one byte past a window", [] { return TextLike(8193); }, vtgen::LzhMethod::Lh5},
        RoundTrip{"random bytes over several blocks", [] { return Noise(200000); }, vtgen::LzhMethod::Lh5},
        RoundTrip{"one byte repeated", [] { return QByteArray(300000, '\0'); }, vtgen::LzhMethod::Lh5},
        // More than the library's window of 128 KiB, as large as a handbook.
        RoundTrip{"text as large as a handbook", [] { return TextLike(700000, 5); }, vtgen::LzhMethod::Lh5},
        RoundTrip{"stored", [] { return TextLike(50000); }, vtgen::LzhMethod::Lh0},
        RoundTrip{"stored, nothing", [] { return QByteArray(); }, vtgen::LzhMethod::Lh0}));

TEST(LzhTest, BlocksOfOneCodeAndOfTheMostCodesUnpack) {
  const QByteArray content = Noise(60000) + TextLike(100000, 9);
  const std::vector<vtgen::Lh5Token> tokens = vtgen::Lh5Tokens(content);
  ASSERT_GT(tokens.size(), 65535u);
  for (const int codes : {1, 7, 65535}) {
    vtgen::LzhRawMember m = vtgen::PackLzhMember("B260806.TXT", content);
    m.packed = vtgen::Lh5Encode(tokens, codes);
    EXPECT_TRUE(vt::LzhUnpack(vtgen::MakeRawLzh({m})).bytes == content) << codes << " codes a block";
  }
}

// ------------------------------------------------------------ damaged archives

struct DamagedCase {
  const char* label;
  std::function<QByteArray()> bytes;
  QString reason;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.label; }

QByteArray Sound() { return vtgen::MakeLzh("B260806.TXT", TextLike(150000)); }

// A sound member with some field of its header changed.
QByteArray Raw(const std::function<void(vtgen::LzhRawMember&)>& change) {
  vtgen::LzhRawMember m = vtgen::PackLzhMember("B260806.TXT", TextLike(20000));
  change(m);
  return vtgen::MakeRawLzh({m});
}

const QString kCrc = u"CRC エラーです。"_s;
const QString kBadData = u"圧縮データが不正です。"_s;
const QString kTruncated = u"ファイルが途中で切れています。"_s;
const QString kNotLzh = u"LZH 形式の圧縮ファイルではありません。"_s;
const QString kTooLarge = u"サイズが大きすぎます。"_s;
const QString kSeveral = u"複数のファイルが入っています。"_s;
const QString kSize = u"展開したサイズが合いません。"_s;

const DamagedCase kDamagedCases[] = {
    {"a bit flipped late in the packed data", [] { return vtgen::FlipBitInBody(Sound(), 0.97); }, kCrc},
    {"a bit flipped in the first block's tables", [] { return vtgen::FlipBitInBody(Sound(), 0.0); },
     kBadData},
    {"the CRC in the header wrong", [] { return Raw([](vtgen::LzhRawMember& m) { m.crc ^= 0x0100; }); },
     kCrc},
    {"stored bytes changed",
     [] {
       return vtgen::FlipBitInBody(vtgen::MakeLzh("B260806.TXT", TextLike(5000), vtgen::LzhMethod::Lh0), 0.5);
     },
     kCrc},
    {"cut in the packed data", [] { return Sound().left(Sound().size() / 2); }, kTruncated},
    {"the end mark missing", [] { return Sound().chopped(1); }, kTruncated},
    {"cut in the header", [] { return Sound().left(12); }, kTruncated},
    {"an HTML page", [] { return vtgen::Http404Page(); }, kNotLzh},
    {"an executable", []() -> QByteArray { return QByteArray("MZ\x90\x00", 4) + Sound(); }, kNotLzh},
    {"an empty file", [] { return QByteArray(); }, u"ファイルが空です。"_s},
    {"an archive of no member", [] { return QByteArray(1, '\0'); }, u"ファイルが入っていません。"_s},
    {"two members",
     [] {
       return vtgen::MakeRawLzh({vtgen::PackLzhMember("B260806.TXT", TextLike(3000)),
                                 vtgen::PackLzhMember("K260806.TXT", TextLike(3000, 2))});
     },
     kSeveral},
    {"two archives one after the other",
     []() -> QByteArray {
       return vtgen::MakeLzh("B260806.TXT", "abc") + vtgen::MakeLzh("K260806.TXT", "def");
     },
     kSeveral},
    {"bytes after the end mark", []() -> QByteArray { return Sound() + "\r\n"; },
     u"終端の後に余分なデータがあります。"_s},
    {"a member declaring more than a text may hold",
     [] { return Raw([](vtgen::LzhRawMember& m) { m.originalSize = vt::limits::kPublicText + 1; }); },
     kTooLarge},
    {"an archive larger than the bound",
     [] { return vtgen::MakeLzh("B260806.TXT", Noise(vt::limits::kPublicArchive), vtgen::LzhMethod::Lh0); },
     kTooLarge},
    {"a member declaring a byte less than it unpacks to",
     [] { return Raw([](vtgen::LzhRawMember& m) { --m.originalSize; }); }, kSize},
    {"a member declaring a byte more than it unpacks to",
     [] { return Raw([](vtgen::LzhRawMember& m) { ++m.originalSize; }); }, kSize},
    {"packed with -lh1-", [] { return Raw([](vtgen::LzhRawMember& m) { m.method = "-lh1-"; }); },
     u"対応していない形式です。"_s},
    {"a header without the CRC", [] { return Raw([](vtgen::LzhRawMember& m) { m.withCrc = false; }); },
     u"CRC がありません。"_s},
    {"a wrong header checksum",
     [] {
       QByteArray b = Sound();
       b[1] = static_cast<char>(b[1] + 1);
       return b;
     },
     u"ヘッダーが壊れています。"_s},
    // A Unix extension making the member a symbolic link: the library gives
    // it no size.
    {"a symbolic link",
     [] {
       return Raw([](vtgen::LzhRawMember& m) {
         m.name = "B260806.TXT|target";
         m.extension = QByteArray("U\0\0\0\0\0\xff\xa1\0\0\0\0", 12);
       });
     },
     u"通常のファイルではありません。"_s},
    {"a name in kanji", [] { return Raw([](vtgen::LzhRawMember& m) { m.name = "\x91\xe5\x91\xba.TXT"; }); },
     u"ファイル名が不正です。"_s},
};

class LzhDamagedTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(LzhDamagedTest, IsRefusedWithItsReason) {
  const QByteArray archive = GetParam().bytes();
  const auto [number, text] = testsupport::Raised([&] { vt::LzhUnpack(archive); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, Damaged(GetParam().reason)) << text.toStdString();
  QString reason;
  EXPECT_FALSE(vt::LzhIsSound(archive, &reason));
  EXPECT_EQ(reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Archives, LzhDamagedTest, testing::ValuesIn(kDamagedCases));

// The library delivers most of a member whose data a flipped bit broke, and
// only then reports the CRC error: none of it is handed on.
TEST(LzhTest, AMemberFoundCorruptAfterItsBytesCameIsRefusedWhole) {
  const QByteArray archive = vtgen::FlipBitInBody(Sound(), 0.97);
  const Delivered d = DeliveredByTheLibrary(archive);
  ASSERT_EQ(d.end, ARCHIVE_WARN);
  ASSERT_GT(d.bytes, 150000 * 9 / 10);

  const auto [number, text] = testsupport::Raised([&] { vt::LzhUnpack(archive); });
  EXPECT_EQ(text, Damaged(kCrc));
}

// Any change of a sound archive is refused with the damaged archive's
// text, or unpacks to the member as it was (a change the archive's format
// does not see: none are expected of these).
TEST(LzhTest, ChangedArchivesAreRefusedOrUnchanged) {
  const QByteArray content = TextLike(6000, 4);
  const QByteArray sound = vtgen::MakeLzh("K260806.TXT", content);
  int refused = 0;
  for (const QByteArray& v : testsupport::Mutations(sound, 1500, 23)) {
    try {
      const vt::LzhMember m = vt::LzhUnpack(v);
      EXPECT_EQ(m.name, u"K260806.TXT"_s);
      EXPECT_TRUE(m.bytes == content) << "a change taken for sound data";
    } catch (const vt::VbError& e) {
      ++refused;
      ASSERT_EQ(e.Number(), vt::ErrFailure);
      ASSERT_TRUE(e.Description().startsWith(kDamaged)) << e.what();
    }
  }
  EXPECT_GT(refused, 1400);
}

// ------------------------------------------------------------ files

class LzhFileTest : public testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    vtgen::WriteFile(path, bytes);
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(LzhFileTest, ReadsAnArchiveFromItsFile) {
  const QByteArray content = TextLike(120000);
  const vt::LzhMember m = vt::LzhUnpackFile(Write(u"b260806.lzh"_s, vtgen::MakeLzh("B260806.TXT", content)));
  EXPECT_EQ(m.name, u"B260806.TXT"_s);
  EXPECT_TRUE(m.bytes == content);
}

TEST_F(LzhFileTest, AFileThatCannotBeOpenedIsAFileError) {
  for (const QString& path : {dir_.filePath(u"missing.lzh"_s), dir_.path()}) {
    const auto [number, text] = testsupport::Raised([&] { vt::LzhUnpackFile(path); });
    EXPECT_EQ(number, vt::ErrPathFileAccess) << path.toStdString();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
  }
}

// A file over the archive's bound is refused from its size, not read.
TEST_F(LzhFileTest, AFileOverTheBoundIsRefusedBeforeItIsRead) {
  const QString path = Write(u"fan1904.lzh"_s, vtgen::MakeLzh("fan1904.txt", TextLike(1000)));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(vt::limits::kPublicArchive + 1));
  }
  const qint64 before = testsupport::BytesReadByThisThread();
  const auto [number, text] = testsupport::Raised([&] { vt::LzhUnpackFile(path); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, Damaged(kTooLarge));
  if (before >= 0) {
    EXPECT_LT(testsupport::BytesReadByThisThread() - before, 64 * 1024);
  }

  // One byte less is read (and is no sound archive: it has bytes after its end).
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(vt::limits::kPublicArchive));
  }
  EXPECT_EQ(testsupport::Raised([&] { vt::LzhUnpackFile(path); }).second,
            Damaged(u"終端の後に余分なデータがあります。"_s));
}

// ------------------------------------------------------------ bytes never written

// A copy that reaches back before the member's first byte takes the spaces
// with which the library fills its window before each member (see
// platform/lzh.cpp): the archive unpacks to the same bytes whatever the
// memory held before. Run under valgrind or the sanitizers, a read of
// memory the library did not write shows there too.
TEST(LzhTest, ACopyReachingBackBeforeTheStartTakesSpaces) {
  using T = vtgen::Lh5Token;
  std::vector<T> tokens = {T::Copy(256, 8192)};  // as far back as -lh5- reaches, before anything
  for (int i = 0; i < 100; ++i) tokens.push_back(T::Literal(static_cast<quint8>('A' + i % 26)));
  tokens.push_back(T::Copy(256, 8192));  // still before the start: 356 bytes were unpacked
  tokens.push_back(T::Copy(200, 700));   // partly before the start, partly the letters
  tokens.push_back(T::Copy(3, 1));
  const QByteArray archive = vtgen::MakeLzhFromTokens("B260806.TXT", tokens);
  const QByteArray expected = vtgen::Lh5Expand(tokens);
  ASSERT_EQ(expected.left(256), QByteArray(256, ' '));
  ASSERT_EQ(expected.mid(356, 256), QByteArray(256, ' '));

  for (int run = 0; run < 3; ++run) {
    // Memory of the window's size filled with other bytes and given back,
    // for the library's next window to come from.
    for (int i = 0; i < 8; ++i) {
      std::unique_ptr<char, decltype(&std::free)> scrap(static_cast<char*>(std::malloc(1 << 17)), std::free);
      ASSERT_TRUE(scrap);
      std::memset(scrap.get(), 0xA5 + run, 1 << 17);
    }
    const vt::LzhMember m = vt::LzhUnpack(archive);
    ASSERT_EQ(m.bytes.size(), expected.size());
    EXPECT_TRUE(m.bytes == expected) << "run " << run;
  }
}

// ------------------------------------------------------------ the association's files

// The association's archives, read where the checkout's neighbour folder
// holds them (they may not be copied into the project).
QString PublicData(const QString& name) {
  return QDir::cleanPath(testsupport::TestSourcePath(u"../../shared/public-data/"_s + name));
}

struct RealArchive {
  const char* file;
  const char* member;
  qint64 size;
  QByteArray start;
};
void PrintTo(const RealArchive& c, std::ostream* os) { *os << c.file; }

class LzhRealArchiveTest : public testing::TestWithParam<RealArchive> {
 protected:
  void SetUp() override {
    path_ = PublicData(QString::fromLatin1(GetParam().file));
    if (!QFileInfo::exists(path_)) {
      GTEST_SKIP() << "the association's files are not beside the checkout: " << path_.toStdString();
    }
  }
  QString path_;
};

TEST_P(LzhRealArchiveTest, UnpacksItsMember) {
  const vt::LzhMember m = vt::LzhUnpackFile(path_);
  EXPECT_EQ(m.name, QString::fromLatin1(GetParam().member));
  EXPECT_EQ(m.bytes.size(), GetParam().size);
  EXPECT_TRUE(m.bytes.startsWith(GetParam().start));

  // Packed again by the test writer, the text reads back the same.
  EXPECT_TRUE(vt::LzhUnpack(vtgen::MakeLzh(GetParam().member, m.bytes)).bytes == m.bytes);
}

// A copy of the archive with one bit flipped late in its packed data, made
// at test time in a temporary folder.
TEST_P(LzhRealArchiveTest, ACopyWithAFlippedBitIsRefused) {
  QFile f(path_);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray broken = vtgen::FlipBitInBody(f.readAll(), 0.95);
  QTemporaryDir dir;
  const QString copy = dir.filePath(QString::fromLatin1(GetParam().file));
  vtgen::WriteFile(copy, broken);

  const auto [number, text] = testsupport::Raised([&] { vt::LzhUnpackFile(copy); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_TRUE(text == Damaged(kCrc) || text == Damaged(kBadData)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Association, LzhRealArchiveTest,
                         testing::Values(RealArchive{"b260806.lzh", "B260806.TXT", 109766, "STARTB"},
                                         RealArchive{"k260806.lzh", "K260806.TXT", 140976, "STARTK"},
                                         RealArchive{"fan1904.lzh", "fan1904.txt", 671310, ""}));

}  // namespace
