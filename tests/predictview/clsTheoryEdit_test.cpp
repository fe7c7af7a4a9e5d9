// The prediction-settings dialog's working copy of the theory list and
// table (clsTheoryEdit), and its confirmation into the program's settings.
#include "predictview/clsTheoryEdit.h"

#include <gtest/gtest.h>

#include "platform/atomicfile.h"
#include "prediction/basYosoCustomaize.h"
#include "prediction/theoryfile_fixture.h"
#include "prediction/yosomode.h"
#include "support/raised.h"

using namespace Qt::StringLiterals;

namespace {

// ---- The working copy of the theory list and table ----

using TheoryEditTest = TheoryFileTest;

// Cells name theories by position in the list, so a deletion has to blank the cells that named the
// deleted one and lower the higher numbers by one.
TEST_F(TheoryEditTest, DeletingATheoryBlanksItsCellsAndRenumbersTheLaterOnes) {
  ASSERT_EQ(basData::UserTheoryList.size(), 17u);
  ASSERT_EQ(Use(4, 1, 1), 16);
  const auto before = basData::UserTheoryList;
  const auto table = basData::intUseTheory;

  clsTheoryEdit edit;
  EXPECT_FALSE(edit.Changed());
  // The result tells whether a cell was blanked. Here two were, one in rule period 4 and one in
  // rule period 3.
  EXPECT_TRUE(edit.DeleteTheory(16));
  EXPECT_TRUE(edit.Changed());
  ASSERT_EQ(edit.Count(), 16);
  // Theories() counts from 0 while cells and DeleteTheory count from 1, so position 15 is index
  // 14.
  EXPECT_EQ(edit.Theories()[14].Name, u"私のセオリー１"_s);
  EXPECT_EQ(edit.Theories()[15].Name, u"私のセオリー３"_s);
  EXPECT_EQ(edit.Cell(4, 1, 1), 0);   // named 16
  EXPECT_EQ(edit.Cell(3, 2, 5), 0);   // named 16
  EXPECT_EQ(edit.Cell(4, 1, 2), 16);  // named 17
  EXPECT_EQ(edit.Cell(4, 1, 3), 15);
  EXPECT_EQ(edit.Cell(4, 1, 4), 1);  // a built-in theory
  // The file writes this cell as -13: a negative number there is a built-in theory, a positive one
  // a registered theory, which follows the 14 built-in ones.
  EXPECT_EQ(edit.Cell(3, 2, 3), 13);
  EXPECT_TRUE(edit.GetComboList().endsWith(u"|#15;私のセオリー１|#16;私のセオリー３"_s));

  // The program's settings are untouched until the copy is confirmed.
  EXPECT_EQ(basData::UserTheoryList, before);
  EXPECT_EQ(basData::intUseTheory, table);

  // A theory no cell names is deleted without blanking a cell.
  edit.SetCell(4, 1, 2, 1);
  EXPECT_FALSE(edit.DeleteTheory(16));
  EXPECT_EQ(edit.Cell(4, 1, 3), 15);
  // The blank found is venue 1, left by the first deletion.
  EXPECT_EQ(edit.FindBlankCell().Jyo, 1);
}

TEST_F(TheoryEditTest, BuiltInTheoriesAndPositionsOutsideTheListCannotBeDeleted) {
  clsTheoryEdit edit;
  EXPECT_FALSE(edit.CanDelete(14));
  EXPECT_TRUE(edit.CanDelete(15));
  EXPECT_TRUE(edit.CanDelete(17));
  EXPECT_FALSE(edit.CanDelete(18));
  EXPECT_EQ(testsupport::Raised([&] { edit.DeleteTheory(14); }).first, vt::ErrSubscript);
  EXPECT_EQ(edit.Count(), 17);
}

TEST_F(TheoryEditTest, TheFirstBlankCellIsSearchedFromTheCurrentRulePeriod) {
  clsTheoryEdit edit;
  // Rule 0 stands for no blank cell found.
  EXPECT_EQ(edit.FindBlankCell().Rule, 0);
  edit.SetCell(1, 1, 1, 0);
  edit.SetCell(3, 1, 24, 0);
  edit.SetCell(3, 2, 1, 0);
  // Rule period 3 is reached before 1, and within it grade 1 venue 24 comes before grade 2 venue
  // 1: venues run fastest, then grades.
  const clsTheoryEdit::CellRef first = edit.FindBlankCell();
  EXPECT_EQ(first.Rule, 3);
  EXPECT_EQ(first.Grade, 1);
  EXPECT_EQ(first.Jyo, 24);
  // A blank in rule period 4 wins over the earlier ones, even at grade 5.
  edit.SetCell(4, 5, 7, 0);
  EXPECT_EQ(edit.FindBlankCell().Rule, 4);
  EXPECT_EQ(edit.FindBlankCell().Jyo, 7);
}

TEST_F(TheoryEditTest, TheDefaultTableGivesEdogawaItsOwnTheoryEverywhere) {
  clsTheoryEdit edit;
  edit.SetDefaultTable();
  for (int rule = 1; rule <= 4; ++rule) {
    for (int grade = 1; grade <= 5; ++grade) EXPECT_EQ(edit.Cell(rule, grade, 3), 13);
  }
  EXPECT_EQ(edit.Cell(4, 1, 1), 1);
  EXPECT_EQ(edit.Cell(4, 4, 24), 2);
  EXPECT_EQ(edit.Cell(3, 5, 1), 6);
  EXPECT_EQ(edit.Cell(1, 3, 12), 10);
  EXPECT_EQ(edit.Cell(1, 5, 12), 12);
  EXPECT_FALSE(edit.Changed());  // the theory list is not changed
}

// ---- Confirming ----

using SaveCustomSettingsTest = TheoryFileTest;

TEST_F(SaveCustomSettingsTest, WritesTheGlobalsAndTheFileWhichReadsBack) {
  basData::PredictionSettings s;
  s.intDefaultMode = prediction::ModeNumber(prediction::Mode::User);
  s.intInvalidPercent = 55;
  s.intChoice = 2;
  s.intChoiceValue = {40, 50, 80, 30, 45};
  s.intUserPatterns[3] = {123, 132, 0, 0, 0, 0, 0, 0};
  clsTheoryEdit edit;
  // The remaining registered theories move down: ２ from 16 to 15 and ３ from 17 to 16. The cell of
  // rule period 4, grade 1, venue 3 becomes blank and is filled again below.
  edit.DeleteTheory(15);
  edit.Theories()[14].Factor[0].Weight = 1;  // 私のセオリー２: weights 1 and 5
  edit.SetCell(4, 1, 2, 2);
  edit.SetCell(4, 1, 3, 16);  // named the deleted theory

  basYosoCustomaize::SaveCustomSettings(s, edit.Theories(), edit.Table());
  EXPECT_EQ(basData::GetPredictionSettings(), s);
  ASSERT_EQ(basData::UserTheoryList.size(), 16u);
  // The ratios follow the new weights.
  EXPECT_FLOAT_EQ(basData::UserTheoryList[14].Factor[0].Ratio, 1.0f / 6);

  // The globals are reset first, so that the values compared afterwards can only have come from
  // the file.
  basData::SetPredictionSettings(basData::PredictionSettings{});
  basModule::LoadTheoryIni();
  EXPECT_EQ(basData::GetPredictionSettings(), s);
  ASSERT_EQ(basData::UserTheoryList.size(), 16u);
  EXPECT_EQ(basData::UserTheoryList[14].Name, u"私のセオリー２"_s);
  EXPECT_EQ(basData::UserTheoryList[14].Factor[0].Weight, 1);
  EXPECT_EQ(basData::UserTheoryList[15].Name, u"私のセオリー３"_s);
  EXPECT_EQ(Use(4, 1, 1), 15);
  EXPECT_EQ(Use(4, 1, 2), 2);
  EXPECT_EQ(Use(4, 1, 3), 16);
  // This cell was not touched by hand; it went from 16 to 15 with the deletion.
  EXPECT_EQ(Use(3, 2, 5), 15);
}

TEST_F(SaveCustomSettingsTest, AFailedSaveLeavesTheSettingsAsTheyWere) {
  const QByteArray bytes = FileBytes();
  const basData::PredictionSettings old = basData::GetPredictionSettings();
  const auto list = basData::UserTheoryList;
  const auto table = basData::intUseTheory;
  basData::PredictionSettings s;
  s.intDefaultView = 1;
  clsTheoryEdit edit;
  edit.DeleteTheory(17);

  // The forced failure is a global switch, so it is turned off with -1 before the checks and does
  // not reach later tests.
  vt::SetAtomicWriteFailAfterForTest(10);
  const auto [number, text] =
      testsupport::Raised([&] { basYosoCustomaize::SaveCustomSettings(s, edit.Theories(), edit.Table()); });
  vt::SetAtomicWriteFailAfterForTest(-1);
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_TRUE(text.startsWith(u"INI ファイルへの書き込みに失敗しました。"_s)) << text.toStdString();
  // The settings, the list, the table and the file must agree with each other after a failure, so
  // each is compared with its copy from before.
  EXPECT_EQ(basData::GetPredictionSettings(), old);
  EXPECT_EQ(basData::UserTheoryList, list);
  EXPECT_EQ(basData::intUseTheory, table);
  EXPECT_EQ(FileBytes(), bytes);
}

}  // namespace
