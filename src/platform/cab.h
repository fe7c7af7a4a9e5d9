#pragma once
// Cabinet (.cab) archives on libmspack (and zlib for MSZIP data unpacked
// into memory): the vendor's packed data files are cabinets holding one
// record file each. The archive is read through the libraries directly
// (never through a command line), and only record files are written, under
// plain names in the caller's folder, so that a downloaded archive cannot
// choose where anything lands on disk.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace vt {

// The archive test: mode 1 reads the cabinet's headers and checks that the
// file holds every byte they announce; mode 2 (the full test) also unpacks
// every member and checks every data block's checksum. Non-zero means the
// archive is sound, 0 that it is not (unreadable, not a cabinet, cut short,
// corrupt, a member name with path parts, or bounds passed: more members
// or folders than vt::limits::kArchiveMembers (refused from the counts of
// the cabinet's header, before its entries are read), a member that
// declares more than a record file can hold, vt::limits::kRecordFile, all
// members together more than vt::limits::kArchiveRecordFiles, or members
// that share bytes of their folder). The full test unpacks the members in
// their folders' order, so that it reads each folder once, and does so
// twice: a member that does not unpack to the same bytes both times took
// bytes that the unpacking never wrote (packed data that refer back past
// the start of their folder), and the archive is corrupt. Never raises.
int CabCheckArchive(const QString& strFileName, int intMode);

// Unpacks the record files of an archive into `strFolder`: every member
// whose name ends in ".vtx" (letters compared without case), each under its
// own name, whatever the archive itself is called (a browser saves a second
// download of R20240501.vtd as "R20240501 (1).vtd"). Other members are not
// written. An existing file of a member's name is replaced whole, and a
// failed unpack leaves no partial file: every member is unpacked into a
// temporary file of the folder as it comes (memory holds only the library's
// buffers; the file is closed once written) and its checksums checked, and
// unpacked a second time to check that it gives the same bytes (as the full
// archive test does), before the first takes its name. Whatever memory held
// before, one archive always unpacks to the same bytes, and every byte
// written is one the archive's data made.
// Returns the paths written, in the archive's order.
//
// Raises ErrFailure "データ ファイルの解凍に失敗しました。" when the archive
// cannot be read or is corrupt, when it holds no ".vtx" member or two of the
// same name (letters compared without case), when any member name of the
// archive has path parts (a "/", "\" or ":"), is "." or "..", is empty or
// holds a control character, when a member declares or unpacks to more than
// a record file can hold (vt::limits::kRecordFile; refused from the headers,
// before anything is unpacked), when the archive fails any other bound of
// the archive test, or when the record files together declare more than
// vt::limits::kArchiveRecordFiles. A failure to write the folder
// raises ErrPathFileAccess with a text naming the file.
QStringList CabExtractRecordFiles(const QString& strArchive, const QString& strFolder);

// A record file unpacked into memory.
struct RecordFileBytes {
  QString name;  // the member's name
  QByteArray bytes;
};

// The record files of an archive unpacked into memory, chosen, checked and
// refused as CabExtractRecordFiles does (with the same errors, but nothing
// is written, so no file error): every member's checksums are checked and
// none is given unless all are sound. Memory holds at most the bound of an
// archive's record files (vt::limits::kArchiveRecordFiles). Record files in
// plain MSZIP folders are unpacked once by zlib, which refuses data that
// refer back past the start of their folder (so no second run is needed to
// find bytes nobody wrote); any other archive, or one zlib does not take,
// goes through the library twice as above, which decides.
std::vector<RecordFileBytes> CabUnpackRecordFiles(const QString& strArchive);

}  // namespace vt
