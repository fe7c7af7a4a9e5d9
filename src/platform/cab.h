#pragma once
// Cabinet (.cab) archives on libmspack: the vendor's packed data files are
// cabinets holding one record file each. The archive is read through the
// library directly (never through a command line), and only the one member
// the caller expects is written, so that a downloaded archive cannot choose
// where anything lands on disk.

#include <QString>

namespace vt {

// The archive test: mode 1 reads the cabinet's headers and checks that the
// file holds every byte they announce; mode 2 (the full test) also unpacks
// every member and checks every data block's checksum. Non-zero means the
// archive is sound, 0 that it is not (unreadable, not a cabinet, cut short,
// corrupt, or a member name with path parts). Never raises.
int CabCheckArchive(const QString& strFileName, int intMode);

// Unpacks the record file of an archive into `strFolder`: the member named
// like the archive with the extension ".vtx" (R20240501.vtd holds
// R20240501.vtx; letters compared without case). Only that member is
// written, under its own name; an existing file of that name is replaced
// whole, and a failed unpack leaves no partial file. Returns the path written.
//
// Raises ErrFailure "データ ファイルの解凍に失敗しました。" when the archive
// cannot be read or is corrupt, when the member is missing or stored twice,
// or when any member name of the archive has path parts (a "/", "\" or ":"),
// is "." or "..", is empty or holds a control character. A failure to
// write the folder raises ErrPathFileAccess with a text naming the file.
QString CabExtractRecordFile(const QString& strArchive, const QString& strFolder);

}  // namespace vt
