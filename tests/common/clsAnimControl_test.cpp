// The animation control: its states, its three errors, playing and the
// program's own clip.
#include "common/clsAnimControl.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/aviclip.h"
#include "platform/vberror.h"
#include "support/raised.h"

namespace {

using namespace Qt::StringLiterals;

// A clip of `frames` frames of 8 x 4: white ground with one red column that
// moves one pixel per frame, from x = 1.
QByteArray MovingColumn(int frames, int frameMs = 20) {
  // Frame f has its column at x = (f + 1) % 8: frame 0 at 1, frame 3 at 4, and a frame 7 would
  // wrap to 0. The pixel checks in the tests are worked out from this.
  QList<QImage> list;
  for (int f = 0; f < frames; ++f) {
    QImage img(8, 4, QImage::Format_Indexed8);
    // The colour table has to be set before the pixels, because setPixel refuses an index the
    // table does not have. The fill is needed as well: a new QImage starts with uninitialised
    // memory.
    img.setColorTable({qRgb(255, 255, 255), qRgb(255, 0, 0)});
    img.fill(0);
    for (int y = 0; y < 4; ++y) img.setPixel((f + 1) % 8, y, 1);
    list << img;
  }
  return vt::AviClip::Encode(list, frameMs, true);
}

using testsupport::Raised;

class AnimTest : public testing::Test {
 protected:
  // The file is closed when f goes out of scope here, so the clip is complete on disk before a
  // test body opens it. Its five frames have the column at x = 1 to 5.
  void SetUp() override {
    host.resize(100, 60);
    host.show();
    clip = dir.filePath(u"clip.avi"_s);
    QFile f(clip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(MovingColumn(5));
  }
  QImage Shot() { return host.grab().toImage(); }

  QWidget host;
  QTemporaryDir dir;
  QString clip;
};

TEST_F(AnimTest, TheProgramsClipOpensWhenItsHostIsSetAndPlaysAtOnce) {
  clsAnimControl anim;
  anim.SetAutoPlay(true);
  anim.SetCentre(true);
  anim.SetTransparent(true);
  anim.SetResourceId(101);
  // Only stored until there is a host.
  EXPECT_EQ(anim.hwnd(), nullptr);
  EXPECT_FALSE(anim.ClipLoaded());
  anim.SetOwner(&host);
  ASSERT_NE(anim.hwnd(), nullptr);
  EXPECT_TRUE(anim.ClipLoaded());
  EXPECT_TRUE(anim.Playing());
  EXPECT_EQ(anim.hwnd()->geometry(), host.contentsRect());
  // Centred: the control kept the host's size when it was measured.
  EXPECT_EQ(anim.Width(), 100);
  EXPECT_EQ(anim.Height(), 60);
  anim.StopPlay();
  EXPECT_FALSE(anim.Playing());
  anim.StartPlay(0, -1, -1);
  EXPECT_TRUE(anim.Playing());

  vt::AviClip own;
  ASSERT_TRUE(own.LoadFile(u":/avi/101.avi"_s));
  EXPECT_EQ(own.FrameCount(), 16);
  // At 260 by 40 the program's clip differs from the host both ways, so the 100 by 60 read above
  // is the host's size and not the frame's.
  EXPECT_EQ(own.FrameSize(), QSize(260, 40));
  EXPECT_EQ(own.FrameMs(), 100);
}

TEST_F(AnimTest, FramesAdvanceOnTheClipsTimeAndStopAfterTheLastRepeat) {
  clsAnimControl anim;
  anim.SetOwner(&host);
  // With the host set first, the clip loads within SetFilename. Auto play is off, so the control
  // rests on frame 0, whose column is at x = 1.
  anim.SetFilename(clip);
  ASSERT_TRUE(anim.ClipLoaded());
  EXPECT_FALSE(anim.Playing());
  // Not centred: the frame's size, drawn at the top left.
  EXPECT_EQ(anim.Width(), 8);
  EXPECT_EQ(anim.Height(), 4);
  EXPECT_EQ(Shot().pixel(1, 0), qRgb(255, 0, 0));

  // Plays frames 1 to 3 twice. Six frames of 20 ms take about 120 ms, so the 2000 ms limit leaves
  // room for a slow machine; qWaitFor keeps the event loop running meanwhile.
  anim.StartPlay(1, 3, 2);
  EXPECT_EQ(anim.CurrentFrame(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !anim.Playing(); }, 2000));
  EXPECT_FALSE(anim.Playing());
  EXPECT_EQ(anim.CurrentFrame(), 3);
  const QImage shot = Shot();
  // The control rests on the last frame of the range: frame 3 has its column at x = 4, and x = 2,
  // which was red in frame 1, is white again.
  EXPECT_EQ(shot.pixel(4, 1), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(2, 1), qRgb(255, 255, 255));
}

TEST_F(AnimTest, TheClipsGroundShowsTheHostThroughWhenTransparent) {
  host.setAutoFillBackground(true);
  QPalette p = host.palette();
  p.setColor(QPalette::Window, QColor(0, 0, 255));
  host.setPalette(p);
  clsAnimControl anim;
  anim.SetTransparent(true);
  anim.SetFilename(clip);
  anim.SetOwner(&host);
  const QImage shot = Shot();
  EXPECT_EQ(shot.pixel(1, 0), qRgb(255, 0, 0));
  // In frame 0 the point (5, 2) belongs to the ground, and blue occurs nowhere in the clip, so
  // this colour is the host's. Once the clip is loaded again without transparency, the same point
  // is white.
  EXPECT_EQ(shot.pixel(5, 2), qRgb(0, 0, 255));

  // A style change makes the control again, without a clip, until a source
  // is set again.
  anim.SetTransparent(false);
  EXPECT_FALSE(anim.ClipLoaded());
  anim.StartPlay();
  EXPECT_FALSE(anim.Playing());
  anim.SetFilename(clip);
  EXPECT_EQ(Shot().pixel(5, 2), qRgb(255, 255, 255));
}

TEST_F(AnimTest, NoHostAndNoSourceLeaveItEmpty) {
  clsAnimControl anim;
  // A null host is accepted and leaves no control. With a real host the control is made even
  // without a source, and StartPlay then does nothing and raises no error.
  anim.SetOwner(nullptr);
  EXPECT_EQ(anim.hwnd(), nullptr);
  anim.SetOwner(&host);
  EXPECT_NE(anim.hwnd(), nullptr);
  EXPECT_FALSE(anim.ClipLoaded());
  anim.StartPlay(0, -1, -1);
  EXPECT_FALSE(anim.Playing());
}

struct FailureCase {
  const char* name;
  // Receives the folder with a trailing slash. The temporary path differs from run to run, which
  // is why the expected text holds a placeholder for it.
  std::function<void(clsAnimControl&, const QString& folder)> set;
  qint32 number;
  const char* text;  // "{F}" stands for the folder
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class AnimFailureTest : public AnimTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(AnimFailureTest, RaisesItsNumberAndEnglishTextAndStaysUsable) {
  clsAnimControl anim;
  anim.SetOwner(&host);
  const QString folder = dir.path() + u'/';
  const auto [number, text] = Raised([&] { GetParam().set(anim, folder); });
  EXPECT_EQ(number, GetParam().number);
  EXPECT_EQ(text, QString::fromUtf8(GetParam().text).replace(u"{F}"_s, folder));
  EXPECT_FALSE(anim.ClipLoaded());
  // The object that has just failed must still take a good source, so a failed load may not leave
  // it in a state that blocks the next one.
  anim.SetFilename(clip);
  EXPECT_TRUE(anim.ClipLoaded());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimFailureTest,
    testing::Values(FailureCase{"missing file",
                                [](clsAnimControl& a, const QString& f) { a.SetFilename(f + u"none.avi"_s); },
                                45002, "Failed to open the file '{F}none.avi'"},
                    FailureCase{"not a clip",
                                [](clsAnimControl& a, const QString& f) {
                                  // This file exists and begins with RIFF, so the error comes from
                                  // reading its content, not from a missing file.
                                  QFile x(f + u"text.avi"_s);
                                  x.open(QIODevice::WriteOnly);
                                  x.write("RIFF but not really");
                                  x.close();
                                  a.SetFilename(f + u"text.avi"_s);
                                },
                                45002, "Failed to open the file '{F}text.avi'"},
                    FailureCase{"resource not in the program",
                                [](clsAnimControl& a, const QString&) { a.SetResourceId(7); }, 45002,
                                "Failed to open the AVI from the resource 7"},
                    FailureCase{"missing resource file",
                                [](clsAnimControl& a, const QString& f) {
                                  // Clip 101 is in the program, so this call succeeds and the
                                  // 45003 comes from the next one. The clip loaded here is dropped
                                  // by that failure: the test expects ClipLoaded to be false
                                  // afterwards.
                                  a.SetResourceId(101);
                                  a.SetResourceFileName(f + u"clips.rcc"_s);
                                },
                                45003, "Failed to load the resource library '{F}clips.rcc'"}));

TEST_F(AnimTest, AResourceFileStandsForAnotherModulesClips) {
  // A binary resource file holding "avi/5.avi", made with Qt's resource
  // compiler.
  const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u"/rcc"_s;
  if (!QFileInfo::exists(rcc)) GTEST_SKIP() << "no rcc";
  QDir(dir.path()).mkpath(u"avi"_s);
  QFile::copy(clip, dir.filePath(u"avi/5.avi"_s));
  // The path in the qrc text is relative to the qrc file. With the prefix "/" the clip lands at
  // avi/5.avi, the same pattern as the program's own avi/101.avi.
  QFile qrc(dir.filePath(u"clips.qrc"_s));
  ASSERT_TRUE(qrc.open(QIODevice::WriteOnly));
  qrc.write("<RCC><qresource prefix=\"/\"><file>avi/5.avi</file></qresource></RCC>");
  qrc.close();
  ASSERT_EQ(QProcess::execute(rcc, {u"--binary"_s, qrc.fileName(), u"-o"_s, dir.filePath(u"clips.rcc"_s)}),
            0);

  clsAnimControl anim;
  anim.SetOwner(&host);
  // Not in the program's own resources.
  EXPECT_THROW(anim.SetResourceId(5), vt::VbError);
  EXPECT_FALSE(anim.ClipLoaded());
  // The id 5 from the failed call above is still stored, so naming the file is enough to load clip
  // 5 from it.
  anim.SetResourceFileName(dir.filePath(u"clips.rcc"_s));
  EXPECT_TRUE(anim.ClipLoaded());
  EXPECT_EQ(anim.Width(), 8);
  // A file clears the resource.
  anim.SetFilename(clip);
  EXPECT_EQ(anim.ResourceId(), 0);
  EXPECT_TRUE(anim.ResourceFileName().isEmpty());
}

}  // namespace
