// The learned prediction's engines' table.
#include "prediction/learn/engines.h"

#include <stdexcept>

#include "prediction/learn/engine.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

// The table, by Engine: a row an engine. The name is the model file's and
// the command line's; the learning dialog fits and offers the engines in
// this order.
std::vector<EngineRow>& Rows() {
  static std::vector<EngineRow> rows = {
      {u"linear"_s, u"線形"_s, true, &LinearLearnEngine},
      {u"trees"_s, u"決定木"_s, true, &TreesLearnEngine},
      {u"blend"_s, u"線形＋決定木"_s, true, &BlendLearnEngine},
  };
  return rows;
}

// The rows of the engines built in, which stay.
size_t BuiltInRows() {
  static const size_t count = Rows().size();
  return count;
}

const EngineRow& RowOf(Engine engine) {
  const std::vector<EngineRow>& rows = Rows();
  const auto at = static_cast<size_t>(engine);
  return at < rows.size() ? rows[at] : rows[static_cast<size_t>(kDefaultEngine)];
}

}  // namespace

const std::vector<EngineRow>& EngineRows() { return Rows(); }

std::vector<Engine> Engines() {
  std::vector<Engine> out;
  for (size_t k = 0; k < Rows().size(); ++k) out.push_back(static_cast<Engine>(k));
  return out;
}

std::vector<Engine> OfferedEngines() {
  std::vector<Engine> out;
  for (size_t k = 0; k < Rows().size(); ++k) {
    if (Rows()[k].offered) out.push_back(static_cast<Engine>(k));
  }
  return out;
}

Engine AddEngine(const EngineRow& row) {
  BuiltInRows();
  Engine taken{};
  if (!row.engine || EngineFromName(row.name, taken))
    throw std::logic_error("learned prediction: an engine without its own name");
  Rows().push_back(row);
  return static_cast<Engine>(Rows().size() - 1);
}

void RemoveLastEngine() {
  if (Rows().size() > BuiltInRows()) Rows().pop_back();
}

const LearnEngine& EngineOf(Engine engine) { return RowOf(engine).engine(); }

QString EngineName(Engine engine) { return RowOf(engine).name; }

QString EngineCaption(Engine engine) { return RowOf(engine).caption; }

bool EngineFromName(const QString& name, Engine& engine) {
  for (size_t k = 0; k < Rows().size(); ++k) {
    if (Rows()[k].name == name) {
      engine = static_cast<Engine>(k);
      return true;
    }
  }
  return false;
}

Engine EngineOfStages(const void* tag) {
  for (size_t k = 0; k < Rows().size(); ++k) {
    if (Rows()[k].engine().StagesTag() == tag) return static_cast<Engine>(k);
  }
  throw std::logic_error("learned prediction: stages of an engine not in the table");
}

}  // namespace basYosoLearn
