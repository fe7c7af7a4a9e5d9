// The main of the public-data benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
