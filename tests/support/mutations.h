#pragma once
// Variants of a valid input for the mutation tests of the parsers: from a
// fixed seed, each variant takes one to three edits of the input: bits
// flipped, a byte set to a value parsers treat specially, a range deleted,
// duplicated or replaced by random bytes, an 8-byte value overwritten by a
// double that is no date (NaN, infinity, 1e300), the input cut short or
// extended. The same seed gives the same variants on every run.
//
//   for (const QByteArray& v : testsupport::Mutations(valid, 3000, 19)) {
//     try { Parse(v); } catch (const vt::VbError& e) { ... the layer's error ... }
//   }

#include <QByteArray>
#include <QList>

namespace testsupport {

QList<QByteArray> Mutations(const QByteArray& valid, int count, quint32 seed,
                            const QList<QByteArray>& tokens = {});

}  // namespace testsupport
