#pragma once
// A prediction-settings file in a folder of its own, loaded into the
// globals: the 14 built-in theories followed by three registered ones
// (positions 15 "私のセオリー１", 16 "私のセオリー２", 17 "私のセオリー３"),
// and an automatic table that names them: rule period 4 grade 1 venue 1
// (桐生) takes 16, venue 2 takes 17, venue 3 takes 15; rule period 3 grade 2
// venue 5 takes 16; every other cell its default. Message boxes are
// recorded and answered by `answer_` (vbOK unless a test says otherwise).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "platform/cp932.h"
#include "prediction/TheoryIni.h"
#include "prediction/YosoSettings.h"

// A registered theory's line of the file: the name, then code and weight of
// the sixteen slots (those after `factors` empty).
inline QString TheoryLine(const QString& name, std::initializer_list<std::pair<int, int>> factors) {
  QString s = name;
  int filled = 0;
  for (const auto& [code, weight] : factors) {
    s += QStringLiteral(",%1,%2").arg(code).arg(weight);
    ++filled;
  }
  for (; filled < 16; ++filled) s += QStringLiteral(",0,0");
  return s;
}

class TheoryFileTest : public testing::Test {
 protected:
  void SetUp() override {
    basData::strTheoryFile = dir_.filePath(QStringLiteral("Theory.ini"));
    WriteSettingsFile();
    basModule::LoadTheoryIni();
    frmMsgBox::SetHook([this](const QString& text, qint32 buttons, const QString&) {
      messages_ << text;
      buttons_ << buttons;
      return answer_ ? answer_(text) : vbOK;
    });
  }
  void TearDown() override { frmMsgBox::SetHook({}); }

  void WriteSettingsFile() {
    QStringList rule4grade1{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")};
    for (int venue = 4; venue <= 24; ++venue) rule4grade1 << QStringLiteral("-1");
    QStringList rule3grade2;
    for (int venue = 1; venue <= 24; ++venue) {
      rule3grade2 << (venue == 5   ? QStringLiteral("2")
                      : venue == 3 ? QStringLiteral("-13")
                                   : QStringLiteral("-5"));
    }
    const QString text =
        QStringLiteral("[Version]\nVersion=2.00\n[UserTheory]\n") + QStringLiteral("Theory001=") +
        TheoryLine(QStringLiteral("私のセオリー１"), {{1, 3}, {2, 1}}) + QStringLiteral("\nTheory002=") +
        TheoryLine(QStringLiteral("私のセオリー２"), {{7, 5}, {26, 5}}) + QStringLiteral("\nTheory003=") +
        TheoryLine(QStringLiteral("私のセオリー３"), {{14, 2}}) + QStringLiteral("\n[User]\nUseTheory41=") +
        rule4grade1.join(u',') + QStringLiteral("\nUseTheory32=") + rule3grade2.join(u',') + u'\n';
    QFile f(basData::strTheoryFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(vt::cp932::Encode(QString(text).replace(u'\n', QStringLiteral("\r\n"))));
  }

  QByteArray FileBytes() const {
    QFile f(basData::strTheoryFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  static qint16 Use(int rule, int grade, int venue) {
    return basData::intUseTheory[static_cast<size_t>(rule - 1)][static_cast<size_t>(grade - 1)]
                                [static_cast<size_t>(venue - 1)];
  }

  QTemporaryDir dir_;
  QStringList messages_;
  QList<qint32> buttons_;
  std::function<qint32(const QString&)> answer_;
};
