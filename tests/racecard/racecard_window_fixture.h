#pragma once
// PredictedRaceTest: the race database of RaceCardTest with races that the
// prediction can score (six entrants with every figure, racers with names,
// every bet kind on sale unless a test says otherwise) and the soft
// prediction at its default settings.
// RaceCardWindowTest: the same with the views shown in a stand-in main
// window, the message box and the desktop answered by the test, a fixed
// clock, and the view openers empty but for the race card's own.

#include <QCoreApplication>
#include <QStringList>
#include <array>

#include "common/basMenu.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/viewopeners.h"
#include "platform/dayserial.h"
#include "prediction/YosoSettings.h"
#include "racecard/frmShusohyo.h"
#include "racecard/racecard_fixture.h"
#include "support/settings_sandbox.h"
#include "support/viewhost.h"
#include "support/yoso_race.h"

namespace testing_racecard {

// 2024-05-01, venue 1 (桐生): the day of the window tests' races.
inline const double kCardDay = vt::ToSerial(2024, 5, 1);
inline constexpr int kCardJyo = 1;

class PredictedRaceTest : public RaceCardTest {
 protected:
  PredictedRaceTest() {
    yosotest::UseDefaultSoftSettings();
    basData::lngUseDatabase = 1;
    basData::intStartExhibition = 0;
    basData::intDefaultView = 4;
    basData::strMarking = {u"◎"_s, u"○"_s, u"▲"_s, u"△"_s, QString(), QString()};
  }
  ~PredictedRaceTest() override { basData::strMarking = savedMarking_; }

  // A race on `datDate` at `intJyo` of a three-day meeting starting
  // `intDayOfMeeting` - 1 days earlier, with the six boats of the sample
  // race (racers 4001..4006 named "選手1".."選手6") and every bet kind on
  // sale; `race` adds or changes fields of the race, `more[i]` of boat
  // i + 1's entrant row; a boat whose `more` holds "欠場" true is absent.
  qint32 PredictedRace(double datDate, int intJyo, int intRNumber, const testing_race::Fields& race = {},
                       const std::array<testing_race::Fields, 6>& more = {}, int intDayOfMeeting = 1) {
    const double first = datDate - (intDayOfMeeting - 1);
    if (!meetings_.contains(first * 100 + intJyo)) {
      meetings_ << first * 100 + intJyo;
      testing_race::Fields meeting = {{u"グレードコード"_s, 5}, {u"開催名"_s, u"桐生カップ"_s}};
      meeting.insert(meeting.end(), meetingMore_.begin(), meetingMore_.end());
      Meeting(static_cast<qint32>(1000 + meetings_.size()), intJyo, first, meeting);
    }
    testing_race::Fields facts = {
        {u"Ｒグレードコード"_s, 5}, {u"Ｓ展示入力"_s, false},
        {u"競走名"_s, u"予選"_s},   {u"進入固定"_s, false},
        {u"二連単発売"_s, 1},       {u"二連複発売"_s, 1},
        {u"拡連複発売"_s, 1},       {u"三連単発売"_s, 1},
        {u"三連複発売"_s, 1},       {u"単勝発売"_s, 1},
        {u"複勝発売"_s, 1},         {u"電話投票締切時刻"_s, vt::Variant::Date(datDate + 10.5 / 24)}};
    facts.insert(facts.end(), race.begin(), race.end());
    const qint32 id = rows_.Race(datDate, intJyo, intRNumber, facts);
    const basYosoCommon::YosoSenshuArray sample = yosotest::MakeSampleRace();
    for (size_t i = 0; i < 6; ++i) {
      const int senshu = 4001 + static_cast<int>(i);
      testing_race::Fields entrant = yosotest::EntrantFields(sample[i]);
      entrant.push_back({u"モーター番号"_s, 11 + static_cast<int>(i)});
      entrant.push_back({u"ボート番号"_s, 41 + static_cast<int>(i)});
      entrant.insert(entrant.end(), more[i].begin(), more[i].end());
      rows_.Entrant(id, static_cast<int>(i) + 1, senshu, entrant);
      if (!racers_.contains(senshu)) {
        racers_ << senshu;
        rows_.Racer(senshu, u"選手"_s + QString::number(i + 1));
      }
    }
    return id;
  }

  // Fields added to the meetings that PredictedRace makes from now on.
  testing_race::Fields meetingMore_;

 private:
  QList<double> meetings_;
  QList<int> racers_;
  std::array<QString, 6> savedMarking_ = basData::strMarking;
};

class RaceCardWindowTest : public PredictedRaceTest {
 protected:
  RaceCardWindowTest() {
    frmMsgBox::SetHook([this](const QString& m, qint32, const QString&) {
      messages_ << m;
      return 1;
    });
    basMenu::SetShellHook([this](const QString& target) { opened_ << target; });
    ViewOpeners::Reset();
    ViewOpeners::Register(ViewOpeners::kShusohyo,
                          [](const ViewOpeners::OpenArgs& a) { frmShusohyo::ShowForm(a.lngRaceID); });
    // Noon of the race day.
    vt::SetClock([] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0)); });
  }
  ~RaceCardWindowTest() override {
    host_.CloseViews();
    ViewOpeners::Reset();
    frmMsgBox::SetHook({});
    basMenu::SetShellHook({});
    vt::SetClock({});
  }

  // The open race card.
  frmShusohyo& Card() {
    frmShusohyo* f = frmShusohyo::Instance();
    if (f == nullptr) throw std::runtime_error("no race card is open");
    return *f;
  }
  template <class T>
  T* Child(const QString& name) {
    return Card().findChild<T*>(name);
  }

  SettingsSandbox sandbox_;
  testsupport::ViewHost host_;
  QStringList messages_;
  QStringList opened_;
};

}  // namespace testing_racecard
