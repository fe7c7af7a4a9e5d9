/*
 * Holds the shared upload state and a reset that zeroes the ranges and versions but leaves the
 * list, its count and blnInfoShown untouched.
 */
#include "data/uploadstatus.h"

namespace basData {

std::array<double, 2> datUploadRace{0, 0};
int intUploadRaceVersion = 0;
std::array<qint32, 2> lngUploadKaisai{0, 0};
int intUploadKaisaiVersion = 0;
std::array<qint32, 2> lngUploadSenshu{0, 0};
int intUploadSenshuVersion = 0;
QList<UploadEntry> UploadList;
int intUploadCount = 0;
bool blnInfoShown = false;

void ClearUploadRanges() {
  datUploadRace = {0, 0};
  lngUploadKaisai = {0, 0};
  lngUploadSenshu = {0, 0};
  intUploadRaceVersion = 0;
  intUploadKaisaiVersion = 0;
  intUploadSenshuVersion = 0;
}

}  // namespace basData
