#pragma once
// How GoogleTest prints Qt values in failure messages (included into every
// test file by the build, with the tests' precompiled header).

#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "hex:" << b.toHex(' ').toStdString(); }
