// Settings at start-up and exit, and whole-file INI writes of a large
// marks-and-memos backup.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "common/basModule.h"
#include "common/basRegistry.h"
#include "platform/inifile.h"
#include "support/settings_sandbox.h"

namespace {

// Times the save alone: the settings are loaded once before the loop, so each pass writes the same
// loaded values.
void BM_SaveRegistrySettings(benchmark::State& state) {
  SettingsSandbox sandbox;
  basModule::LoadRegistrySettings();
  for (auto _ : state) basModule::SaveRegistrySettings();
}
BENCHMARK(BM_SaveRegistrySettings)->Unit(benchmark::kMillisecond);

void BM_LoadRegistrySettings(benchmark::State& state) {
  SettingsSandbox sandbox;
  basModule::LoadRegistrySettings();
  // The untimed save puts a store in the sandbox, so the timed loads read written settings rather
  // than an empty home.
  basModule::SaveRegistrySettings();
  for (auto _ : state) basModule::LoadRegistrySettings();
}
BENCHMARK(BM_LoadRegistrySettings)->Unit(benchmark::kMillisecond);

// A backup of `rows` marks and as many memos: built, saved whole, read back.
void BM_MarkMemoBackup(benchmark::State& state) {
  SettingsSandbox sandbox;
  const QString file = sandbox.Path(QStringLiteral("data/DezaZavo.mmb"));
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The first pass starts without a backup in the new sandbox; later passes also parse the file
    // the pass before saved.
    vt::IniDocument doc = vt::IniDocument::Load(file);
    doc.SetValue(QStringLiteral("Version"), QStringLiteral("Version"), QStringLiteral("2.00"));
    // Both sections are dropped so that every pass builds its rows anew instead of overwriting
    // those just loaded.
    doc.RemoveSection(QStringLiteral("Mark"));
    doc.RemoveSection(QStringLiteral("Memo"));
    for (int i = 1; i <= rows; ++i) {
      // Padded to four digits: row 1 gives Racer0001, the key read back below, with a mark of
      // "3001,3,2024/05/01".
      const QString key = QStringLiteral("Racer%1").arg(i, 4, 10, QChar(u'0'));
      doc.SetValue(QStringLiteral("Mark"), key, QStringLiteral("%1,3,2024/05/01").arg(3000 + i));
      doc.SetValue(QStringLiteral("Memo"), key,
                   QStringLiteral("%1,スタート巧者、イン強い,2024/05/01").arg(3000 + i));
    }
    doc.Save(file);
    // Reads by the file's path, not from doc, so it has to come after the save.
    benchmark::DoNotOptimize(
        basRegistry::IniRead(QStringLiteral("Memo"), QStringLiteral("Racer0001"), QString(), file));
  }
}
BENCHMARK(BM_MarkMemoBackup)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// A settings file of `sections` sections of one key each (1.6 MB at
// 100,000): read, then every section looked up by its name.
void BM_ReadManySections(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  QByteArray bytes;
  // Built outside the timed loop; section 0 takes 18 bytes, and 1000 sections 19,890, shown as
  // about 19.4 KB.
  for (int i = 0; i < sections; ++i) bytes += "[Racer" + QByteArray::number(i) + "]\r\nMark=3\r\n";
  for (auto _ : state) {
    const vt::IniDocument doc = vt::IniDocument::FromBytes(bytes);
    for (int i = 0; i < sections; ++i)
      benchmark::DoNotOptimize(doc.Value(QStringLiteral("Racer") + QString::number(i), QStringLiteral("Mark")));
  }
  state.counters["KB"] = bytes.size() / 1024.0;
}
// The rising sizes show whether the time per section stays level or lookup by name slows as
// sections grow.
BENCHMARK(BM_ReadManySections)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
