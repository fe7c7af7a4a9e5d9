/*
 * Decides which entries of a notice list to show, by date, version and run count, and keeps the
 * date of the newest one in the registry. ReadLastInfo supplies the date that ShowInfoList
 * compares the entries with and then replaces, and WriteLastInfo stores it for the next reading.
 */
#include "data/basInformation.h"

#include <QStringList>

#include "common/appversion.h"
#include "common/basRegistry.h"
#include "platform/dayserial.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

namespace basInformation {

namespace {
const QString kDownloadKey = basRegistry::kAppKey + QStringLiteral("\\Download");
const QString kLastInfoValue = QStringLiteral("LastInfo");
}  // namespace

// The padding turns 1, 2, 3 into 1.0203, so that the text comparison in ShowInfoList keeps minor
// and revision numbers below 100 in numeric order.
QString GetVersionText(int intMajor, int intMinor, int intRevision) {
  return QString::number(intMajor) + u'.' + vt::Format(intMinor, QStringLiteral("00")) +
         vt::Format(intRevision, QStringLiteral("00"));
}

QString GetVersionText() { return GetVersionText(App::Major, App::Minor, App::Revision); }

bool ShowInfoList(const QString& text, double& datLastInfo, qint32 lngRunCount, const QString& strVersion,
                  QList<InfoEntry>* list) {
  QList<InfoEntry> entries;
  bool anyShown = false;
  double newest = 0;
  qsizetype pos = 0;
  for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', pos)) {
    QString line = text.mid(pos, lf - pos);
    pos = lf + 1;
    if (line.endsWith(u'\r')) line.chop(1);
    const QStringList f = line.split(u',');
    if (f.size() < 5) vt::Raise(vt::ErrSubscript, QStringLiteral("インデックスが有効範囲にありません。"));

    InfoEntry e;
    e.Date = vt::CDate(f[0]);
    e.Version = f[1];
    e.Icon = vt::CInt(f[2]);
    e.Kind = vt::CInt(f[3]);
    e.Text = QString(f[4]).replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));

    // datLastInfo changes only after the loop, so each entry is compared with the date passed in,
    // whatever the order of the lines.
    const bool newer = e.Date > datLastInfo;
    if (e.Version.isEmpty()) {
      e.Show = newer;
    } else if (e.Version > strVersion) {
      // Without a newer date, kind 2 shows at run counts such as 5, 10 and 15, and kind 3 at 10
      // and 20.
      switch (e.Kind) {
        case 1: e.Show = true; break;
        case 2: e.Show = lngRunCount % 5 == 0 || newer; break;
        case 3: e.Show = lngRunCount % 10 == 0 || newer; break;
        default: e.Show = false; break;
      }
    }
    anyShown = anyShown || e.Show;
    if (e.Date > newest) newest = e.Date;
    entries.append(e);
  }
  if (newest > 0) datLastInfo = newest;
  if (list != nullptr) *list = entries;
  return anyShown;
}

double ReadLastInfo() {
  const QString s = basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, kDownloadKey, kLastInfoValue,
                                              kLastInfoDefault)
                        .toString();
  double serial = 0;
  // A stored value that does not parse falls back to the default as well, not just an absent one.
  if (!vt::ParseDate(s, &serial)) vt::ParseDate(kLastInfoDefault, &serial);
  return serial;
}

void WriteLastInfo(double datLastInfo) {
  // In this format nn is the minutes, since mm is the month.
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, kDownloadKey, kLastInfoValue,
                             basRegistry::REG_SZ,
                             vt::FormatDate(datLastInfo, QStringLiteral("yyyy/mm/dd hh:nn")));
}

}  // namespace basInformation
