// Cost of logging a message safely: the sanitised copy and its one-line text, paid only
// when a debug record is written.
#include <benchmark/benchmark.h>

#include "quorix/common/v1/operation.pb.h"
#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/proto/sanitize/testdata/sanitize_fixture.pb.h"
#include "vosdk/proto/textformat/short_text.h"

namespace vosdk::proto {
namespace {

quorix::common::v1::Operation SampleOperation() {
  sanitizetest::Secrets secrets;
  secrets.set_visible("shown");
  secrets.set_text("hunter2");
  for (int i = 0; i < 10; ++i) (*secrets.mutable_labels())["k" + std::to_string(i)] = "v";
  quorix::common::v1::Operation op;
  op.set_id("computeoperation-e0t3abcdef");
  op.set_description("create instance");
  op.mutable_created_at()->set_seconds(1700000000);
  op.mutable_request()->PackFrom(secrets);
  (*op.mutable_request_headers())["x-request-id"].add_values("r-123");
  op.set_resource_id("computeinstance-e0tabc");
  op.mutable_status()->set_code(0);
  return op;
}

void BM_SanitizedCopy(benchmark::State& state) {
  const auto op = SampleOperation();
  for (auto _ : state) benchmark::DoNotOptimize(SanitizedCopy(op));
}
BENCHMARK(BM_SanitizedCopy);

void BM_ShortText(benchmark::State& state) {
  const auto op = SampleOperation();
  for (auto _ : state) benchmark::DoNotOptimize(textformat::ShortText(op));
}
BENCHMARK(BM_ShortText);

// A record at a disabled level: the log value is built but never resolved.
void BM_LogValueLevelOff(benchmark::State& state) {
  const auto op = SampleOperation();
  quorix::log::Logger logger;
  for (auto _ : state) logger.Debug("grpc request", {{"data", LogValue(&op)}});
}
BENCHMARK(BM_LogValueLevelOff);

void BM_HasSanitizer(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(HasSanitizer(*quorix::common::v1::Operation::descriptor()));
  }
}
BENCHMARK(BM_HasSanitizer);

}  // namespace
}  // namespace vosdk::proto
