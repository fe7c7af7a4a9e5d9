#include "racer/racerdata.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "data/markmemowrite.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/inputlimits.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

namespace racerdata {

namespace {

using namespace Qt::StringLiterals;

vt::Nullable<int> NullableInt(const vt::Variant& v) { return v.toNullableInt(); }

vt::Nullable<double> NullableDate(const vt::Variant& v) { return v.toNullableDouble(); }

// The racer's row of Ｔ選手情報, positioned (NoMatch when there is none).
vt::Recordset SeekRacer(vt::Database& db, int intSenshuID) {
  vt::Recordset rs = db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  rs.Seek(u"=", {intSenshuID});
  return rs;
}

}  // namespace

// ------------------------------------------------------------------ profile

RacerProfile ReadProfile(vt::Database& db, int intSenshuID) {
  vt::Recordset rs = SeekRacer(db, intSenshuID);
  auto f = [&](const QString& name) { return rs.Fields(name).Value(); };
  RacerProfile p;
  p.intSenshuID = intSenshuID;
  p.strName = f(u"名前"_s);
  p.strKana = f(u"フリガナ"_s).toString();
  p.intSeibetu = NullableInt(f(u"性別コード"_s)).valueOr(0);
  p.intYoseiki = NullableInt(f(u"養成期"_s));
  p.intShibu = f(u"支部コード"_s);
  p.intJusho = f(u"住所コード"_s);
  p.datBirth = NullableDate(f(u"生年月日"_s));
  p.intHeight = f(u"身長"_s);
  p.intWeight = f(u"体重"_s);
  p.intKetueki = f(u"血液型コード"_s);
  p.intKoshinYear = NullableInt(f(u"更新年"_s));
  p.intKoshinKi = NullableInt(f(u"更新期"_s));
  p.intMark = NullableInt(f(u"マーク"_s)).valueOr(0);
  p.datMark = NullableDate(f(u"マーク設定日"_s));
  p.strMemo = f(u"メモ"_s).toString();
  p.datMemo = NullableDate(f(u"メモ設定日"_s));
  rs.Close();
  return p;
}

QString FormatCaption(const RacerProfile& p, const QString& strTitle) {
  return strTitle + u" : "_s + QString::number(p.intSenshuID) + u' ' + p.strName.toString().replace(u'　', u' ');
}

ProfileCells FormatProfile(const RacerProfile& p, double datToday) {
  ProfileCells c;
  const bool noShibu = p.intShibu.isNull();
  c[0] = {noShibu ? u"住所"_s : u"支部"_s, basData::GetShibuName(noShibu ? p.intJusho : p.intShibu),
          u"養成期"_s, vt::Format(p.intYoseiki, u"0期"_s)};
  c[1] = {u"出身地"_s, noShibu ? u" "_s : basData::GetShibuName(p.intJusho), u"身長"_s,
          vt::Format(p.intHeight, uR"(0\c\m)"_s)};
  c[2] = {u"年齢"_s, vt::Format(basFunction::GetAge(p.datBirth, datToday), u"0才"_s), u"体重"_s,
          vt::Format(p.intWeight, uR"(0k\g)"_s)};
  c[3] = {u"生年月日"_s,
          p.datBirth.hasValue() ? vt::FormatDate(p.datBirth.value(), u"yyyy年mm月dd日"_s) : QString(),
          u"血液型"_s, basData::GetKetuekiName(p.intKetueki)};
  return c;
}

QString FormatLastRegistration(const vt::Nullable<int>& intYear, const vt::Nullable<int>& intKi) {
  if (!intYear.hasValue()) return {};
  if (intKi == 1) return QString::number(intYear.value()) + u"年後期"_s;
  if (intKi == 2) return QString::number(intYear.value() + 1) + u"年前期"_s;
  return {};
}

QString FormatUpdateDate(const vt::Nullable<double>& datDate) {
  return datDate.hasValue() ? vt::FormatDate(datDate.value(), vt::kDayFormat) : QString();
}

QString PhotoFile(const QString& strPhotoFolder, int intSenshuID) {
  return strPhotoFolder + vt::Format(intSenshuID, u"0000"_s) + u".jpg"_s;
}

namespace {

// Whether a JPEG file holds its picture to the end-of-image mark: its
// segments, each as long as its length says (an APP1 segment may carry a
// whole thumbnail with an end mark of its own), and the coded data after
// each start of scan, in which a 0xFF followed by 0x00 or a restart mark
// belongs to the data. The decoder takes a file cut short without a word
// and makes up what is missing.
bool ReachesEndOfImage(const QByteArray& b) {
  const auto at = [&b](qsizetype i) { return static_cast<uchar>(b[i]); };
  if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return false;
  qsizetype pos = 2;
  for (;;) {
    // The next mark (fill bytes 0xFF before it).
    while (pos + 1 < b.size() &&
           !(at(pos) == 0xFF && at(pos + 1) != 0x00 && at(pos + 1) != 0xFF && (at(pos + 1) & 0xF8) != 0xD0)) {
      ++pos;
    }
    if (pos + 1 >= b.size()) return false;
    const uchar mark = at(pos + 1);
    pos += 2;
    if (mark == 0xD9) return true;
    if (mark == 0x01) continue;  // no length
    if (pos + 2 > b.size()) return false;
    const qsizetype length = at(pos) << 8 | at(pos + 1);
    if (length < 2 || pos + length > b.size()) return false;
    pos += length;
  }
}

// The format a photograph is read in, told by the file's first bytes: the
// site's photographs are JPEG, and PNG is read too. Each is read only
// whole: a PNG decoder fails on a file cut short, and a JPEG is checked to
// the end of its picture first. Other formats are not read: the BMP
// decoder answers success for a file cut short or run-length data that end
// early, and leaves the rows it never reached as memory held them.
QByteArray PhotoFormat(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xD8\xFF")) return ReachesEndOfImage(bytes) ? "jpeg" : QByteArray();
  if (bytes.startsWith("\x89PNG\r\n\x1A\n")) return "png";
  return {};
}

}  // namespace

QImage LoadPhoto(const QString& strFile, QSize box) {
  if (box.isEmpty() || !QFileInfo(strFile).isFile()) return {};
  // A file larger than the memory its picture may take is no photograph.
  constexpr qint64 kMaxFile = kPhotoAllocationLimitMB * vt::limits::kMiB;
  QFile file(strFile);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFile) return {};
  QByteArray bytes = file.read(kMaxFile + 1);
  file.close();
  if (bytes.size() > kMaxFile) return {};
  const QByteArray format = PhotoFormat(bytes);
  if (format.isEmpty()) return {};
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  // A photograph is a few hundred pixels square: a file that claims more
  // than this is not read.
  reader.setAllocationLimit(kPhotoAllocationLimitMB);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kPhotoMaxSide || size.height() > kPhotoMaxSide) return {};
  QImage image = reader.read();
  if (image.isNull() || image.width() <= 0) return {};
  // The rows the box shows at the box's scale (one more for the last
  // partial row) are cut before the picture is scaled.
  const qint64 rows = (static_cast<qint64>(box.height()) * image.width() + box.width() - 1) / box.width() + 1;
  if (rows < image.height()) image = image.copy(0, 0, image.width(), static_cast<int>(rows));
  const QImage scaled = image.scaledToWidth(box.width(), Qt::SmoothTransformation);
  QImage out(box, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.drawImage(0, 0, scaled);
  p.end();
  return out;
}

QString ProfilePageUrl(int intSenshuID) {
  QUrl url(basMenu::GetSiteAddress(basMenu::kSiteOfficial));
  url.setPath(url.path() + u"/owpc/pc/data/racersearch/profile"_s);
  QUrlQuery query;
  query.addQueryItem(u"toban"_s, QString::number(intSenshuID));
  url.setQuery(query);
  return url.toString();
}

// ------------------------------------------------------------------ terms

int PreviousKiCode(int intKiCode) {
  return intKiCode % 10 == 1 ? (intKiCode / 10 - 1) * 10 + 2 : (intKiCode / 10) * 10 + 1;
}

QString FormatKiCode(int intKiCode) {
  return QString::number(intKiCode / 10) + u'年' + (intKiCode % 10 == 1 ? u"前期"_s : u"後期"_s);
}

double KiStartDate(int intKiCode) {
  const int year = intKiCode / 10;
  return intKiCode % 10 == 1 ? vt::ToSerial(year - 1, 11, 1) : vt::ToSerial(year, 5, 1);
}

double KiEndDate(int intKiCode) {
  const int year = intKiCode / 10;
  return intKiCode % 10 == 1 ? vt::ToSerial(year, 4, 30) : vt::ToSerial(year, 10, 31);
}

KikanList ListShukeiKikan(vt::Database& db, int intSenshuID, const vt::Nullable<int>& intYoseiki) {
  KikanList out;
  vt::QueryDef qdf = db.QueryDefs(u"Ｑ選手期別成績リスト"_s);
  qdf.Parameters(u"SenshuID"_s) = intSenshuID;
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  const int fYear = rs.RequireFieldIndex(u"年"_s), fKi = rs.RequireFieldIndex(u"期"_s);
  const int fKyu = rs.RequireFieldIndex(u"級コード"_s), fNouryoku = rs.RequireFieldIndex(u"能力指数"_s);
  std::array<int, 4> terms{};
  bool first = true;
  while (!rs.Eof()) {
    const int year = rs.Fields(fYear).Value().toInt();
    const int ki = rs.Fields(fKi).Value().toInt();
    const int code = year * 10 + ki;
    if (first) {
      terms[0] = code;
      for (size_t k = 1; k < terms.size(); ++k) terms[k] = PreviousKiCode(terms[k - 1]);
      first = false;
    }
    const auto k = std::find(terms.begin(), terms.end(), code);
    if (k != terms.end()) {
      Grade& g = out.grades[static_cast<size_t>(k - terms.begin())];
      g.intKyu = NullableInt(rs.Fields(fKyu).Value()).valueOr(0);
      g.sngNouryoku = rs.Fields(fNouryoku).Value().toNullableDouble();
    }
    if (!intYoseiki.hasValue() || 2 * (year - 1957) + ki - 1 > intYoseiki.value()) {
      out.items.push_back({FormatKiCode(code), code});
    }
    rs.MoveNext();
  }
  rs.Close();
  qdf.Close();
  return out;
}

// ------------------------------------------------------------------ initial period

InitialKikan SetInitialKikan(const vt::Nullable<double>& datKikanFrom, const vt::Nullable<double>& datKikanTo,
                             const std::vector<int>& intKiCodes, const KikanSettings& settings,
                             double datToday) {
  const bool hasFrom = datKikanFrom.hasValue() && datKikanFrom.value() > 0;
  const bool hasTo = datKikanTo.hasValue() && datKikanTo.value() > 0;
  InitialKikan k;
  if (hasFrom && hasTo && settings.intRacerLink == 1) {
    k.intSelect = 0;
    k.blnSetDates = true;
    k.datFrom = datKikanFrom.value();
    k.datTo = datKikanTo.value();
    k.blnShukei = true;
  } else if (hasFrom && settings.intRacerLink == 1) {
    // The caller showed a term and passed its first day.
    int year = 0, ki = 0;
    basFunction::GetKiOfDate(year, ki, datKikanFrom.value());
    const auto it = std::find(intKiCodes.begin(), intKiCodes.end(), year * 10 + ki);
    if (it != intKiCodes.end()) k.intSelect = static_cast<int>(it - intKiCodes.begin()) + 1;
  } else {
    switch (settings.intRacerNormal) {
      case 1:
        if (intKiCodes.empty()) {
          k.intSelect = 0;
          k.blnSetDates = true;
          k.datFrom = k.datTo = datToday;
        } else {
          k.intSelect = 1;
        }
        break;
      case 2:
        k.intSelect = 0;
        k.blnSetDates = true;
        k.datFrom = vt::AddMonths(datToday, -settings.intRacerNormalSpan) + 1;
        k.datTo = datToday;
        k.blnShukei = true;
        break;
      case 3:
        k.intSelect = 0;
        k.blnSetDates = true;
        k.datFrom = basFunction::GetKiStartDate(datToday);
        k.datTo = datToday;
        k.blnShukei = true;
        break;
      default: break;
    }
  }
  return k;
}

// ------------------------------------------------------------------ one term

KibetsuSeiseki ReadKibetsuSeiseki(vt::Database& db, int intSenshuID, int intKiCode) {
  vt::Recordset rs = db.OpenRecordset(u"Ｔ期別成績"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  rs.Seek(u"=", {intKiCode / 10, intKiCode % 10, intSenshuID});
  if (rs.NoMatch()) {
    rs.Close();
    vt::Raise(vt::ErrFailure, FormatKiCode(intKiCode) + u" の期別成績が見つかりません。"_s);
  }
  // Counts are never null: a null one is an error, as reading it as a
  // number would be. Those of the big-race finals and of the techniques
  // may be missing and stay null.
  auto count = [&](const QString& name) {
    const vt::Variant v = rs.Fields(name).Value();
    if (v.isNull()) vt::RaiseInvalidNull();
    return v.toInt();
  };
  auto value = [&](const QString& name) { return rs.Fields(name).Value().toNullableDouble(); };
  KibetsuSeiseki s;
  s.intShusso = count(u"出走回数"_s);
  static const char16_t* const kChaku[] = {u"一着回数", u"二着回数", u"三着回数",
                                           u"四着回数", u"五着回数", u"六着回数"};
  for (size_t i = 0; i < 6; ++i) s.intChaku[i] = count(QString::fromUtf16(kChaku[i]));
  static const char16_t* const kJiko[] = {u"S0回数", u"S1回数", u"S2回数", u"F回数",
                                          u"L0回数", u"L1回数", u"K0回数", u"K1回数"};
  for (size_t i = 0; i < 8; ++i) s.intJiko[i] = count(QString::fromUtf16(kJiko[i]));
  s.intYusho = count(u"優勝回数"_s);
  s.intYushutu = count(u"優出回数"_s);
  auto maybe = [&](const QString& name) { return NullableInt(rs.Fields(name).Value()); };
  s.intKinenYusho = maybe(u"記念優勝回数"_s);
  s.intKinenYushutu = maybe(u"記念優出回数"_s);
  static const char16_t* const kKimarite[] = {u"逃げ回数",     u"捲り回数",        u"捲り差し回数",
                                              u"差し回数",     u"抜き回数",        u"恵まれ回数",
                                              u"つけまい回数", u"決まり手不明回数"};
  for (size_t i = 0; i < 8; ++i) s.intKimarite[i] = maybe(QString::fromUtf16(kKimarite[i]));
  s.intKyu = NullableInt(rs.Fields(u"級コード"_s).Value()).valueOr(0);
  s.intShoritu = value(u"勝率"_s);
  s.intNouryoku = value(u"能力指数"_s);
  s.intSTiming = value(u"平均Sタイミング"_s);
  s.intSJuni = value(u"平均S順位"_s);
  s.intTenjiJuni = value(u"平均展示タイム順位"_s);
  s.intShinnyu = value(u"平均進入コース"_s);
  s.intNinki = value(u"平均人気順位"_s);
  s.intKaishu = value(u"回収率"_s);
  s.intJikoten = value(u"事故点合計"_s);
  for (qint16 i = 1; i <= 6; ++i) {
    const QString prefix = basFunction::GetKanjiNumber(i) + u"コース"_s;
    KibetsuCourse& c = s.course[static_cast<size_t>(i - 1)];
    c.intShinnyu = count(prefix + u"進入回数"_s);
    c.intShusso = count(prefix + u"出走回数"_s);
    c.intChaku = {count(prefix + u"一着回数"_s), count(prefix + u"二着回数"_s),
                  count(prefix + u"三着回数"_s)};
    c.intShoritu = value(prefix + u"勝率"_s);
    c.intSTiming = value(prefix + u"平均Sタイミング"_s);
    c.intSJuni = value(prefix + u"平均S順位"_s);
  }
  rs.Close();
  return s;
}

// ------------------------------------------------------------------ mark and memo

vt::Nullable<double> WriteMark(vt::Database& db, int intSenshuID, int intMark, double datToday) {
  return markmemo::WriteRacerMark(db, intSenshuID, intMark, datToday);
}

QString TrimMemo(const QString& strMemo) {
  auto blank = [](QChar c) { return c == u' ' || c == u'　'; };
  qsizetype from = 0, to = strMemo.size();
  while (from < to && blank(strMemo[from])) ++from;
  while (to > from && blank(strMemo[to - 1])) --to;
  return strMemo.mid(from, to - from);
}

vt::Nullable<double> WriteMemo(vt::Database& db, int intSenshuID, const QString& strMemo, double datToday) {
  return markmemo::WriteRacerMemo(db, intSenshuID, TrimMemo(strMemo), datToday);
}

}  // namespace racerdata
