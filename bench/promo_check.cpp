// `furrow promo check --offline` on a catalogue of 1,000 games: reading it with
// the game's readers, every entry's link and picture address, the problems and
// one whole round of the rotation (1,000 turns). The studio runs it before
// publishing a file, so it has to stay well under a second.
#include <benchmark/benchmark.h>

#include <string>

#include "Host.h"
#include "PromoCheck.h"
#include "platform/core/Log.h"

namespace {

std::string catalogue(int entries) {
  std::string xml = "<games><count id=\"" + std::to_string(entries) + "\"/>";
  for (int i = 1; i <= entries; ++i)
    xml += "<game id=\"" + std::to_string(i) + "\"><promoText>Game number " + std::to_string(i) +
           ": plough, sow and harvest</promoText><thumbURL>https://cdn.example.org/pictures/game" + std::to_string(i) +
           ".png</thumbURL><Link>market://details?id=com.example.game" + std::to_string(i) + "</Link></game>";
  return xml + "</games>";
}

void CheckCatalogueOffline(benchmark::State& state) {
  furrow::set_log_echo(false);
  furrow::HostOptions o;
  o.prefs_file = ":memory:";
  furrow::Host host(o);
  const int entries = static_cast<int>(state.range(0));
  const std::string text = catalogue(entries);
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
