#pragma once
// basData code tables: the texts and colours of the codes stored in the
// race database. Each function has a fixed answer per listed code and one
// fallback for everything else (null included where the argument is a
// raw field value).

#include <QString>

#include "platform/olecolor.h"
#include "platform/variant.h"

namespace basData {

// Texts.
QString GetJyoName(int intJyo);
QString GetShibuName(const vt::Variant& code);
QString GetGradeName(int code);
QString GetBoatShubetuName(int code);
QString GetShinyuName(bool blnFixed);
QString GetTenkoName(int code);
QString GetFukoName(int code);
QString GetFuiName(int code);
// The compass wind code (風位コード: its digits 1 無風, 2 北, 3 東, 4 南, 5
// 西) of the n-th of the sixteen compass points the wind blows from,
// clockwise from 1 北: the eight points of the results' texts keep their
// codes (北 2, 北東 23, 東 3, 南東 43, 南 4, 南西 45, 西 5, 北西 25), the
// eight between them take three digits (北北東 223, 東北東 323, 東南東 343,
// 南南東 443, 南南西 445, 西南西 545, 西北西 525, 北北西 225), so that
// GetFuiName spells each. 0 for any other n.
int GetFuiCode(int intPoint);
QString GetSeibetuName(int code);
QString GetKyubetuName(int code);
QString GetKetuekiName(const vt::Variant& code);
QString GetChakujunText(const vt::Variant& code);
QString GetChakujunMark(const vt::Variant& code);
QString GetKimariteName(const vt::Variant& code, bool blnShort = false);
QString GetBuhinName(int code);
QString GetPropellerText(const vt::Variant& code);
bool IsPropellerFlag(const vt::Variant& code);
QString GetMarkLetter(int intMark);
// The picture (of the image list imlImages, from 1) of a racer's row in the
// racer index and the mark and memo lists: mark * 2 + 4, plus 1 for a woman
// (性別コード 2); a man's number is even, a woman's odd.
int GetMarkIconIndex(int intMark, int intSeibetu);
// Rank 1..6; any other rank is outside the marks' array and raises.
QString GetYosoMark(int intRank);

// Colours (0x00BBGGRR).
vt::OleColor GetTeibanColor(int intTeiban);
vt::OleColor GetTeibanBackColor(int intTeiban);
vt::OleColor GetTeibanForeColor(int intTeiban);
vt::OleColor GetMarkColor(int intMark);
vt::OleColor GetSeibetuColor(int code);
vt::OleColor GetFlagColor(bool flag);
vt::OleColor GetShubetuColor(int code);
vt::OleColor GetShubetuBackColor(int code);
vt::OleColor GetTenjiColor(const vt::Variant& code);
vt::OleColor GetHatubaiColor(bool blnSold);
vt::OleColor GetPropellerColor(const vt::Variant& code);

inline constexpr vt::OleColor kBlack = 0x000000;
inline constexpr vt::OleColor kNearBlack = 0x010101;
inline constexpr vt::OleColor kWhite = 0xFFFFFF;

}  // namespace basData
