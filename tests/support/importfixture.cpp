#include "support/importfixture.h"

#include "data/clsDBObject.h"
#include "data/raceschema.h"
#include "platform/cab.h"
#include "support/vtxwriter.h"

ImportTest::ImportTest() {
  raceschema::CreateTables(db());
  clsDBObject(db()).UpdateDBVersion();
}

QString ImportTest::Deliver(const QString& baseName, const QByteArray& vtx) {
  return vt::CabExtractRecordFiles(vtgen::WriteArchive(src_.path(), baseName, vtx), work_.path()).value(0);
}
