/*
 * Exercises four basModule helpers: the folder check and the read-only check must either return
 * quietly or raise a vt::VbError whose whole text is compared, selecting a text box must mark its
 * full content, and closing child forms must cope with having none.
 */
#include "common/basModule.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

TEST(BasModuleTest, CheckFolderExists) {
  QTemporaryDir dir;
  EXPECT_NO_THROW(basModule::CheckFolderExists(dir.path() + u'/', QStringLiteral("ダウンロード保存")));
  try {
    basModule::CheckFolderExists(dir.path() + QStringLiteral("/none"), QStringLiteral("ダウンロード保存"));
    FAIL();
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), QStringLiteral("ダウンロード保存フォルダーが見つかりません。\r\n"
                                              "[ツール] - [オプション] で設定を確認してください。"));
  }
}

TEST(BasModuleTest, CheckReadOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.mdb"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_NO_THROW(basModule::CheckReadOnly(path));
  // Leaving only the owner's read permission takes the write permission away, so the same path
  // that passed a moment ago must now raise, with the path quoted in the text.
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  try {
    basModule::CheckReadOnly(path);
    FAIL();
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Description(), u'\'' + path + QStringLiteral("' は、\r\n読み取り専用に設定されています。"));
  }
}

TEST(BasModuleTest, SelectTextBoxSelectsAll) {
  QLineEdit box;
  box.setText(QStringLiteral("12.5"));
  box.show();
  basModule::SelectTextBox(&box);
  EXPECT_EQ(box.selectedText(), QStringLiteral("12.5"));
}

TEST(BasModuleTest, CloseChildFormsWithoutChildren) { EXPECT_NO_THROW(basModule::CloseChildForms()); }

}  // namespace
