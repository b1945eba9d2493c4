// Reading a promotion catalogue of 1,000 entries: parsing the document, selecting
// the count and the games, and walking every entry's id as the rotation pick does,
// with the picked entry's three texts read.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchCatalogue.h"

#include "platform/net/Xml.h"

namespace {

void ReadCatalogue(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const std::string text = bench_catalogue(entries);
  const std::string pick = std::to_string(entries / 2);
  for (auto _ : state) {
    furrow::XmlDocument doc = furrow::XmlDocument::parse(text);
    auto counts = doc.select("games/count");
    int count = 0;
    for (const auto& c : counts) count = std::stoi(c.attribute("id").value_or("0"));
    std::size_t read = 0;
    for (const auto& g : doc.select("games/game"))
      if (g.attribute("id").value_or("") == pick)
        read += g.child("promoText").text().size() + g.child("thumbURL").text().size() + g.child("Link").text().size();
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ReadCatalogue)->Arg(3)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
