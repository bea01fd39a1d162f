// Fetching and printing 1,000,000 log entries from the loopback log server, page by page,
// as `logging query` does: entries per second, and the peak resident memory, which should
// stay bounded by a page rather than grow with the total.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <cstdio>

#include "o11y/logssdk/fetch.h"
#include "tests/fakelogs/fake_log_server.h"

namespace o11y::logssdk {
namespace {

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_FetchAndPrint(benchmark::State& state) {
  const int64_t total = state.range(0);
  quorix::tests::fakelogs::FakeLogServer server;
  const quorix::tests::fakelogs::Labels labels{{"app", "bench"}, {"level", "info"}};
  for (int64_t i = 0; i < total; ++i) {
    server.AddEntry(
        labels, 1'000'000 + i,
        "GET /api/v1/items?page=" + std::to_string(i) + " 200 0.0042s user-agent=bench");
  }
  auto client = lokiapi::NewClient(server.BaseUrl() + "/projects/p1", nullptr);
  FILE* sink = std::fopen("/dev/null", "w");
  long rss_before = PeakRssKiB();
  int64_t printed = 0;
  for (auto _ : state) {
    auto params = NewFetchParams(client->get(), Timestamp(std::chrono::nanoseconds(1)),
                                 Timestamp(std::chrono::nanoseconds(1'000'000 + total)),
                                 {WithBaseQuery("{app=\"bench\"}"), WithLimit(total)});
    std::string line;
    vosdk::conn::CallContext ctx;
    quorix::Status s = FetchStream(ctx, *params, [&](std::vector<Entry> page) {
      for (const Entry& e : page) {
        line.clear();
        fmt::format_to(std::back_inserter(line), "{} {} | {}\n", Mark(e.level, false),
                       e.time.time_since_epoch().count(), e.message);
        std::fwrite(line.data(), 1, line.size(), sink);
      }
      printed += static_cast<int64_t>(page.size());
      return quorix::Ok();
    });
    if (!s) state.SkipWithError(s.error().Message().c_str());
  }
  std::fclose(sink);
  state.SetItemsProcessed(printed);
  state.counters["entries_per_s"] =
      benchmark::Counter(static_cast<double>(printed), benchmark::Counter::kIsRate);  // wall time
  state.counters["peak_rss_growth_KiB"] = static_cast<double>(PeakRssKiB() - rss_before);
}
BENCHMARK(BM_FetchAndPrint)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace o11y::logssdk
