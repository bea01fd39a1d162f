// The hot paths of the token sources: every API call asks its source for a token.
#include <benchmark/benchmark.h>

#include "vosdk/auth/cached_tokener.h"
#include "vosdk/auth/file_cached_tokener.h"
#include "vosdk/auth/metrics.h"
#include "vosdk/auth/static_tokener.h"
#include "vosdk/auth/testing/scripted_tokener.h"
#include "vosdk/config/testing/temp_home.h"

namespace vosdk::auth {
namespace {

std::shared_ptr<testing::TypedScriptedTokener> Source() {
  auto source = std::make_shared<testing::TypedScriptedTokener>("token-exchange");
  source->on_token = [](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return BearerToken{"v1.keypart.signaturepart",
                       std::chrono::system_clock::now() + std::chrono::hours(1)};
  };
  return source;
}

// A hit of the in-memory cache: the read lock, a copy of the token, one metrics record.
void BM_CachedTokenerHit(benchmark::State& state) {
  auto cached = NewCachedTokener(Source());
  (void)cached->BearerToken({});
  for (auto _ : state) benchmark::DoNotOptimize(cached->BearerToken({}));
}
BENCHMARK(BM_CachedTokenerHit)->ThreadRange(1, 8);

// A hit of the credentials-file cache's in-memory copy: no file access.
void BM_FileCachedTokenerHit(benchmark::State& state) {
  config::testing::TempHome home;
  auto cached = NewFileCacheTokener(Source());
  (void)cached->BearerToken({});
  for (auto _ : state) benchmark::DoNotOptimize(cached->BearerToken({}));
}
BENCHMARK(BM_FileCachedTokenerHit);

// The instrumented static source of QUORIX_IAM_TOKEN, recording to the discarding sink.
void BM_StaticTokener(benchmark::State& state) {
  auto source = NewStaticTokener("v1.keypart.signaturepart");
  for (auto _ : state) benchmark::DoNotOptimize(source->BearerToken({}));
}
BENCHMARK(BM_StaticTokener);

// One record to the discarding sink: an atomic load and the walk for the kind label.
void BM_MetricsRecord(benchmark::State& state) {
  AtomicMetrics metrics;
  auto source = NewStaticTokener("t");
  for (auto _ : state) metrics.CacheHit({}, source.get());
}
BENCHMARK(BM_MetricsRecord);

}  // namespace
}  // namespace vosdk::auth
