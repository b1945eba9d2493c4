// `furrow promo check --offline` on a catalogue of 1,000 games: reading it with
// the game's readers, every entry's link and picture address, the problems and
// one whole round of the rotation (1,000 turns). The studio runs it before
// publishing a file, so it has to stay well under a second.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchCatalogue.h"

#include "Host.h"
#include "PromoCheck.h"
#include "platform/core/Log.h"

namespace {

void CheckCatalogueOffline(benchmark::State& state) {
  furrow::set_log_echo(false);
  furrow::HostOptions o;
  o.prefs_file = ":memory:";
  furrow::Host host(o);
  const int entries = static_cast<int>(state.range(0));
  const std::string text = bench_catalogue(entries);
  furrow::PromoCheckOptions options;
  options.source = "catalogue.xml";
  options.offline = true;
  options.turns = entries;  // one whole round
  for (auto _ : state) {
    furrow::PromoCheckReport r = furrow::check_promo_list(host, text, options);
    if (r.entries.size() != static_cast<std::size_t>(entries) || !r.problems.empty())
      state.SkipWithError("the catalogue did not check clean");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(CheckCatalogueOffline)->Arg(3)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
