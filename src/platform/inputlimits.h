#pragma once
// The bounds on input from outside, written down once: what the program
// takes of a server's reply, of an archive, of a record file, of a public
// race file and of an SQL text. Each lies far above anything the vendor's server, its files or the
// program's own queries reach, and low enough that a broken or hostile
// source cannot take the machine's memory, disk or stack.

#include <QtGlobal>

namespace vt::limits {

inline constexpr qint64 kMiB = 1024 * 1024;

// ---------------------------------------------------------------- HTTP

// The body of a reply (bytes as received), by kind of request. A text
// page: the data-status list, the notices, a page of the official site
// (each well under 1 MB).
inline constexpr qint64 kTextReply = 4 * kMiB;
// A racer photograph (a JPEG of some tens of kilobytes).
inline constexpr qint64 kPhotoReply = 4 * kMiB;

// The response head: one line (the status line included), the number of
// lines and all of them together. Servers send some hundred bytes in a
// dozen lines.
inline constexpr qint64 kHeaderLine = 16 * 1024;
inline constexpr int kHeaderLines = 200;
inline constexpr qint64 kHeaderBytes = 256 * 1024;
// A line of a chunked body's framing (a chunk's size with its extensions,
// or the end of a chunk): a few bytes each. They belong to the body, not to
// the head, and do not count against its bounds.
inline constexpr qint64 kChunkLine = 1024;

// Redirects followed for one request.
inline constexpr int kRedirects = 5;

// ---------------------------------------------------------------- data files

// A record file (.vtx). The largest the format can need is a race day of
// 24 venue-days of 255 races with 255 payouts each, about 19 MB
// (data/vtxFormat.h holds the sum); a real day is some hundred kilobytes.
inline constexpr qint64 kRecordFile = 32 * kMiB;
// A data archive (.vtd): a cabinet holding a record file, compressed or
// stored, with its headers (8 bytes a 32 KB block) and margin.
inline constexpr qint64 kArchiveReply = kRecordFile + 8 * kMiB;
// All record files that one archive unpacks together: one of each kind
// (rookies, racers, meetings, races) at most.
inline constexpr qint64 kArchiveRecordFiles = 4 * kRecordFile;
// Members of one archive, record files or not, and folders holding them: a
// real one holds a few members in one folder.
inline constexpr int kArchiveMembers = 16;

// ---------------------------------------------------------------- public race files

// An LZH archive of the racing association (a day's programme or results,
// a term's racer handbook): some 15 to 180 KB packed.
inline constexpr qint64 kPublicArchive = 4 * kMiB;
// The text that such an archive holds, as its header declares it and as it
// unpacks: a day's results run to some 260 KB, a handbook to some 673 KB.
inline constexpr qint64 kPublicText = 8 * kMiB;

// ---------------------------------------------------------------- data-status list

// The span of the meeting months and of the racer terms that a data-status
// list may offer for download: a century, 1200 months or 200 terms, each
// an entry of the download dialog's lists. The vendor's data go back to
// 1998: some hundreds of months and some dozens of terms.
inline constexpr int kStatusListYears = 100;
// The files a data-status list may announce as republished, each fetched
// by its own request: as many as its count, a 16-bit number, holds. A real
// list names a handful.
inline constexpr int kStatusListFiles = 32767;

// ---------------------------------------------------------------- SQL

// Nesting of an SQL text (parentheses, unary operators, Not, subqueries,
// parenthesised joins): the program's queries nest a handful of levels.
inline constexpr int kSqlNesting = 200;

}  // namespace vt::limits
