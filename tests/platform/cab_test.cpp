#include "platform/cab.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/vberror.h"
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

}  // namespace
