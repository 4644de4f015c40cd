// Start-up cost of the translation set-up: inflating and parsing the
// catalogues that a process chooses, measured against inflating alone.
#include <benchmark/benchmark.h>

#include <string>

#include "as/plugin/resources/assets.h"
#include "sdk/i18n/catalogue_store.h"
#include "sdk/resources/assets.h"

namespace {

constexpr const char* kPluginCatalogue = "as/plugin/i18n/resources/de_DE.all.json";
constexpr const char* kSdkCatalogue = "i18n/resources/de_DE.all.json";

// Baseline: only the decompression of both catalogues.
void BM_InflateOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto plugin = as::plugin::resources::Asset(kPluginCatalogue);
    auto sdk = sdk::resources::Asset(kSdkCatalogue);
    benchmark::DoNotOptimize(plugin);
    benchmark::DoNotOptimize(sdk);
  }
}
BENCHMARK(BM_InflateOnly);

// What start-up does: inflate one plug-in and one SDK catalogue and parse
// both into a fresh store.
void BM_InflateAndParse(benchmark::State& state) {
  for (auto _ : state) {
    sdk::i18n::CatalogueStore store;
    auto plugin = as::plugin::resources::Asset(kPluginCatalogue);
    auto sdk = sdk::resources::Asset(kSdkCatalogue);
    if (!plugin || !sdk || store.Add(kPluginCatalogue, *plugin) || store.Add(kSdkCatalogue, *sdk)) {
      state.SkipWithError("a catalogue did not load");
      break;
    }
    benchmark::DoNotOptimize(store);
  }
}
BENCHMARK(BM_InflateAndParse);

}  // namespace

BENCHMARK_MAIN();
