#pragma once
// Tree models made to break a reader that trusts them: a fitted model's
// bytes with one tree changed and the digest made right again, as a file
// made on purpose would be (random damage breaks the digest instead).

#include <QByteArray>
#include <optional>
#include <ostream>
#include <vector>

namespace testsupport {

enum class TreeFault {
  ChildOutOfRange,    // a split's child past the last node
  ChildPointsBack,    // a split's child its own parent: a cycle
  NodeReachedTwice,   // a node the child of two splits
  ParentOutOfRange,   // a node's parent far past the last node
  FeatureOutOfRange,  // a split on a feature the rows do not have
  CutPayload,         // the library's bytes cut short (length and digest made right)
  NonFiniteSplit,     // a split at NaN
  NonFiniteLeaf,      // a leaf of infinite value
  TooDeep,            // the tree rewired into a chain deeper than any fit grows
};

struct TreeFaultCase {
  const char* name;
  TreeFault fault;
  const char* reason;  // a part of the refusal's text
};
inline void PrintTo(const TreeFaultCase& c, std::ostream* os) { *os << c.name; }
// Every fault, with what its refusal says.
const std::vector<TreeFaultCase>& TreeFaultCases();

// A model of `features` columns fitted on generated rows (its bytes as
// Booster::Save gives them), whose largest tree has nodes enough to be
// rewired into a chain of any depth a reader may refuse.
QByteArray FittedTrees(int features, unsigned seed = 1);

// `saved` (Booster::Save's bytes) with its largest tree given the fault,
// the header's length and digest made right.
QByteArray Crafted(const QByteArray& saved, TreeFault fault);

// The text of a learned model file of the tree engine (before the
// exhibition only) whose three places' trees were fitted on generated rows,
// the first place's given `fault` when there is one. Fitted once a process.
QByteArray TreeModelFile(std::optional<TreeFault> fault = std::nullopt);

}  // namespace testsupport
