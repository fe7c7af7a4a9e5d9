#pragma once
// The learned prediction's engines, one table (engines.cpp): what scores the
// boats of a race, by name. A row gives an engine's name (on the command
// line's --engine and on the model file's "engine" line), its caption (as
// the windows name it), whether the learning dialog fits it and offers it,
// and the engine itself (engine.h: what it fits, how it predicts, its lines
// of the model file). The fit, the model file, the command line and the
// learning dialog follow the table: a new engine is a file of its own
// implementing LearnEngine, and its row.
//
// The built-in engines' places in the table are the values of Engine; an
// engine added to the table (AddEngine) takes the next place.

#include <QString>
#include <vector>

namespace basYosoLearn {

class LearnEngine;

// An engine, by its place in the table.
enum class Engine : int { Linear, Trees, Blend };
// The engine of a model whose file names none, also where none is asked for.
inline constexpr Engine kDefaultEngine = Engine::Linear;

struct EngineRow {
  QString name;         // --engine and the model file's "engine" line
  QString caption;      // as the windows name it: "線形", "決定木", "線形＋決定木"
  bool offered = true;  // the learning dialog fits it and offers it
  const LearnEngine& (*engine)() = nullptr;  // what it fits, how it predicts, its lines of the file
};

// The table's rows, by Engine.
const std::vector<EngineRow>& EngineRows();
// Every engine of the table, and those the learning dialog fits and offers,
// in the table's order.
std::vector<Engine> Engines();
std::vector<Engine> OfferedEngines();
// Adds an engine to the table (its row; its name not yet taken) and gives
// its place. Not while a prediction or a fit runs: the table is read
// without a lock.
Engine AddEngine(const EngineRow& row);
// Takes the last engine added back out of the table (a test's, once done).
void RemoveLastEngine();

// The engine of that place in the table.
const LearnEngine& EngineOf(Engine engine);
// The engine's name in the model file and on the command line, and back
// (false: not a name of an engine).
QString EngineName(Engine engine);
bool EngineFromName(const QString& name, Engine& engine);
// The engine as the windows name it.
QString EngineCaption(Engine engine);
// Whether the windows name the engine beside the learned prediction: every
// engine but the default one, the learned prediction as it first was.
inline bool NamesEngine(Engine engine) { return engine != kDefaultEngine; }

// The engine whose stages have the type of `tag` (EngineStages).
Engine EngineOfStages(const void* tag);

}  // namespace basYosoLearn
