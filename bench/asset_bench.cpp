// What the app origin costs per request: resolving the URI and decompressing
// the page file, for every file the page loads.
#include <benchmark/benchmark.h>

#include <string>

#include "app_origin.h"
#include "asset_table.h"

namespace {

void BM_ServePageFile(benchmark::State& state, const std::string& path) {
  const std::string uri = std::string(kettlebay::kAppOrigin) + path;
  size_t bytes = 0;
  for (auto _ : state) {
    kettlebay::AssetResponse response = kettlebay::resolve_app_request(uri, kettlebay::kPageFiles);
    bytes = response.body.size();
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

BENCHMARK_CAPTURE(BM_ServePageFile, index_html, std::string("/index.html"));
BENCHMARK_CAPTURE(BM_ServePageFile, styles_css, std::string("/styles.css"));
BENCHMARK_CAPTURE(BM_ServePageFile, main_js, std::string("/main.js"));
BENCHMARK_CAPTURE(BM_ServePageFile, firstitem_mp3, std::string("/firstitem.mp3"));
BENCHMARK_CAPTURE(BM_ServePageFile, denied_mp3, std::string("/denied.mp3"));
BENCHMARK_CAPTURE(BM_ServePageFile, fallback, std::string("/no-such-file.png"));

BENCHMARK_MAIN();
