#pragma once
// frmShusohyo: the race card, the window of one race: its header, the six
// entrants with the prediction marks and indices, four tabs of statistics,
// the predicted course entry and the recommended tickets of one bet kind.
// At most one is open (kind "frmShusohyo"); ShowForm opens it on a race.
//
// The command bar: "開催リスト" (the meeting list on this race), "↑" / "↓"
// (the previous / next race number of the venue-day that is in the
// database), "節間成績" (the series window), "オッズ" (the odds window; Esc
// presses it), "競走成績" (the results window), "Web情報" (pages of the
// official race-information site), "データ入力" (the pre-race input),
// "閉じる". A button whose window the program does not have yet (no opener
// in common/viewopeners.h) stays disabled, and so do the link cells that
// would open one.
//
// Windows that follow the race card. When the race card loads another race
// it tells the open series window (class frmSetukan) and odds window (class
// frmOdds) through their openers, ViewOpeners::OpenSetukan / OpenOdds with
// the new race, or closes them: the series window follows while the main
// window's link option blnChildSeries is on, the odds window while
// blnChildOdds is on and the race has odds; otherwise they are unloaded.
// Loading a race never opens them. Closing the race card closes both. So a
// following window needs nothing but its opener (its ShowForm), which it
// registers anyway.
//
// What other windows read of the race card shown (Instance() finds the open
// one): RaceJyo, ChangeMotor, ChangeBoat, MotorNumber, BoatNumber,
// SenshuName, FunakenHatubai,
// YosoFunaken, and the mark colour and memo icon of each racer's name cell
// (SenshuMarkColor, SenshuMemoIcon). They describe the race shown until the
// next load.

#include <QPixmap>
#include <QString>
#include <array>

#include "common/childform.h"
#include "platform/olecolor.h"
#include "racecard/shusohyocells.h"
#include "racecard/shusohyodata.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace vt {
class FlexGrid;
class ImageBox;
class PictureBox;
class PopupMenu;
}  // namespace vt

class frmShusohyo : public ChildForm {
  Q_OBJECT

 public:
  // The open race card, null when none is open.
  static frmShusohyo* Instance();

  // Shows the race card of `lngRaceID` (opening the window when it is not
  // open) and loads the race unless it is the race shown; then the series
  // and odds windows follow or close. A load that fails is reported and the
  // window closes (its followers with it).
  static void ShowForm(qint32 lngRaceID);

  // --- What other windows read (the race shown)

  // The Kumiban (12, 123) of the intIndex-th recommended ticket of bet kind
  // intRensho (1 ２連単, 2 ２連複, 3 拡連複, 4 ３連単, 5 ３連複); 0 for an
  // empty slot and for any other kind. An intIndex outside 1..8 raises
  // ErrSubscript. The slots are positional: a rank pattern of the user
  // prediction that no boat can fill (an absent boat) leaves its slot empty
  // and later slots may hold tickets, so a caller looks at all eight slots
  // and never stops at the first 0.
  qint16 YosoFunaken(qint16 intRensho, qint16 intIndex) const;
  // Whether bet kind intRensho 1..7 (6 単勝, 7 複勝 besides the five above)
  // is on sale; another kind raises ErrSubscript.
  bool FunakenHatubai(qint16 intRensho) const;
  // The racer's name in boat intTeiban 1..6, "" for a boat without a
  // registered racer; another boat raises ErrSubscript.
  QString SenshuName(qint16 intTeiban) const;
  // The venue of the race, and the first days of the venue's motor and
  // boat use periods on the race day (day serials).
  qint16 RaceJyo() const { return state_.RaceJyo; }
  double ChangeMotor() const { return state_.ChangeMotor; }
  double ChangeBoat() const { return state_.ChangeBoat; }
  // The race shown; 0 before the first load.
  qint32 CurrentRaceID() const { return state_.lngCurrentRaceID; }
  qint32 ShownRaceID() const override { return state_.lngCurrentRaceID; }
  // The race's closing time of telephone betting as stored (0: none).
  double Shimekiri() const { return state_.datShimekiri; }
  // The motor and the boat of boat intTeiban 1..6 (0 for a boat without an
  // entrant row); another boat raises ErrSubscript.
  qint16 MotorNumber(qint16 intTeiban) const;
  qint16 BoatNumber(qint16 intTeiban) const;
  // The prediction's chance of every ticket of the race shown (no kind
  // known in the user method or before the first load).
  const market::Chances& YosoChances() const { return state_.YosoChances; }
  // The back colour of the name cell of boat intTeiban 1..6 (the racer's
  // mark colour, 0 the grid's default) and its memo icon (null when the
  // racer has no memo); another boat raises ErrSubscript.
  vt::OleColor SenshuMarkColor(qint16 intTeiban) const;
  QPixmap SenshuMemoIcon(qint16 intTeiban) const;
  // The text colour of that name cell (the racer's gender colour).
  vt::OleColor SenshuForeColor(qint16 intTeiban) const;
  // The mark colour and memo icon of the motor (intCol shusohyo::kMotorCol)
  // or boat (shusohyo::kBoatCol) cell of boat intTeiban 1..6.
  vt::OleColor MotorBoatMarkColor(qint16 intTeiban, int intCol) const;
  QPixmap MotorBoatMemoIcon(qint16 intTeiban, int intCol) const;

  // --- Members called by name

  // Loads the race shown again (new prediction settings or pre-race data).
  void ShowRefresh() override;
  // Writes the race card as a text file (intSaveType is ignored: always
  // text). Raises what the writer raises.
  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkRacer(int intSenshuID, int intMark) override;
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override;
  void UpdateMemoRacer(int intSenshuID, const QString& strMemo) override;
  void UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                    const QString& strMemo) override;

 protected:
  void Form_Unload() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  frmShusohyo();

  void InitForm();
  void InitWebMenu();
  void InitFunakenMenu();
  // Loads a race: false after a failure, reported, with the window closing.
  bool ShowRace(qint32 lngRaceID);
  void LoadRace(qint32 lngRaceID);
  void ClearForm();
  void ShowCourse(shusohyo::ShusohyoData& data);
  void ShowFunaken();
  // The tab "予想根拠": the learned prediction's table, or the notice that
  // it shows only then.
  void ShowExplain();
  void PlaceFunakenButton();
  void SetCommandState(shusohyo::ShusohyoData& data);
  void FollowRace(qint32 lngRaceID);
  void PopupFunakenMenu(const QPoint& globalPos);

  void cmdSelect_Click();
  void cmdSetukan_Click();
  void cmdOdds_Click();
  void cmdSeiseki_Click();
  void cmdWebPage_Click();
  void cmdInputData_Click();
  void cmdFunaken_Click();
  void pmuPopupWeb_Click(int index);
  void pmuPopupFunaken_Click(int index);
  void grdShusohyo_MouseMove();
  void grdShusohyo_Click();
  void grdMotorBoat_MouseMove();
  void grdMotorBoat_Click();

  shusohyo::ShusohyoState state_;

  QPushButton* cmdSelect_ = nullptr;
  QPushButton* cmdPrevios_ = nullptr;
  QPushButton* cmdNext_ = nullptr;
  QPushButton* cmdSetukan_ = nullptr;
  QPushButton* cmdOdds_ = nullptr;
  QPushButton* cmdSeiseki_ = nullptr;
  QPushButton* cmdWebPage_ = nullptr;
  QPushButton* cmdInputData_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QLabel* lblDate_ = nullptr;
  QLabel* lblJyo_ = nullptr;
  QLabel* lblRNumber_ = nullptr;
  vt::FlexGrid* grdKaisai_ = nullptr;
  vt::FlexGrid* grdRace_ = nullptr;
  vt::FlexGrid* grdShusohyo_ = nullptr;
  QTabWidget* tabShusohyo_ = nullptr;
  vt::FlexGrid* grdSeiseki_ = nullptr;
  vt::FlexGrid* grdCourse_ = nullptr;
  vt::FlexGrid* grdMotorBoat_ = nullptr;
  vt::FlexGrid* grdInputData_ = nullptr;
  vt::FlexGrid* grdExplain_ = nullptr;
  QLabel* lblExplain_ = nullptr;
  QLabel* lblExplainUnit_ = nullptr;
  vt::PictureBox* picCourse_ = nullptr;
  vt::ImageBox* imgStartTenjiTitle_ = nullptr;
  std::array<vt::ImageBox*, 6> imgTeiban_{};
  vt::FlexGrid* grdFunaken_ = nullptr;
  QPushButton* cmdFunaken_ = nullptr;
  vt::PopupMenu* pmuPopupWeb_ = nullptr;
  vt::PopupMenu* pmuPopupFunaken_ = nullptr;
  shusohyo::TipCell lngTipCell_;
};
