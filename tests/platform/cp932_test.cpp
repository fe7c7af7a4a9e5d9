/*
 * Checks CP932 encoding, decoding and byte counting against fixed bytes, including input with no
 * counterpart on the other side.
 */
#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp932Test, KeepsTheWindowsExtensions) {
  const QString text = QStringLiteral("①ＧⅠ～");
  const QByteArray bytes = vt::cp932::Encode(text);
  // Windows pairs 8160 with the fullwidth tilde U+FF5E, not the wave dash U+301C, so the round
  // trip below depends on that choice.
  EXPECT_EQ(bytes, QByteArray::fromHex("8740826687548160"));
  EXPECT_EQ(vt::cp932::Decode(bytes), text);
}

TEST(Cp932Test, ByteWidths) {
  EXPECT_EQ(vt::cp932::ByteWidth(QStringLiteral("ＡＢC")), 5);
  EXPECT_EQ(vt::cp932::ByteWidth(QStringLiteral("ｺｰｽ")), 3);  // half-width katakana
  // Two kanji at 2 bytes each, then space, 1 and R at 1 each: 7.
  EXPECT_EQ(vt::cp932::ByteWidth(QStringLiteral("桐生 1R")), 7);
  EXPECT_EQ(vt::cp932::ByteWidth(QString()), 0);
}

TEST(Cp932Test, UnmappableCharactersBecomeQuestionMarks) {
  // Split before b, which the hex escape would otherwise swallow as another digit.
  const QString emoji = QString::fromUtf8("a\xF0\x9F\x98\x80" "b");  // a, U+1F600, b
  EXPECT_EQ(vt::cp932::Encode(emoji), QByteArray("a?b"));
  // The emoji is two UTF-16 units but one question mark, so 1 + 1 + 1.
  EXPECT_EQ(vt::cp932::ByteWidth(emoji), 3);
  EXPECT_EQ(vt::cp932::Encode(QStringLiteral("Ω한")), QByteArray::fromHex("83b63f"));
}

TEST(Cp932Test, DecodesBackslashAndMarksBrokenBytes) {
  EXPECT_EQ(vt::cp932::Decode(QByteArray("C:\\x")), QStringLiteral("C:\\x"));
  // A lead byte cut off at the end of the data.
  EXPECT_EQ(vt::cp932::Decode(QByteArray::fromHex("41 82")), QStringLiteral("A・"));
  // An undefined double-byte pair is one mark.
  EXPECT_EQ(vt::cp932::Decode(QByteArray::fromHex("85 40 41")), QStringLiteral("・A"));
}

}  // namespace
