// One unary call through the SDK's whole interceptor chain, beside the same call through
// the bare generated stub on the same pooled TLS channel, against a loopback server.
// Besides the times, each reports the calling thread's user and system CPU a call and the
// allocations it made a call (malloc, calloc and realloc, counted by the wrappers below).
// BM_ChainAlone times the layers without gRPC, warm and out of the caches.
#include <benchmark/benchmark.h>
#include <grpcpp/channel.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "quorix/common/v1/operation_service.grpc.pb.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/auth/authenticator.h"
#include "vosdk/auth/interceptor.h"
#include "vosdk/auth/testing/fake_tokener.h"
#include "vosdk/conn/idempotency.h"
#include "vosdk/conn/lock_checks.h"
#include "vosdk/conn/resolver.h"
#include "vosdk/conn/retry.h"
#include "vosdk/conn/timeout.h"
#include "vosdk/logging_interceptor.h"
#include "vosdk/sdk.h"
#include "vosdk/serviceerror/retriable.h"
#include "vosdk/serviceerror/service_error.h"

// The program's own allocation functions count the calling thread's allocations and pass
// them on to the C library's (not under a sanitizer, whose own functions must stay).
constinit thread_local long thread_allocations = 0;
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void* malloc(size_t size) {
  ++thread_allocations;
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  ++thread_allocations;
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) {
  ++thread_allocations;
  return __libc_realloc(p, size);
}
#endif

namespace vosdk {
namespace {

namespace pb = ::quorix::common::v1;
constexpr char kGet[] = "/quorix.common.v1.OperationService/Get";

struct Fixture {
  Fixture() {
    conn::TurnOffLockOrderChecks();  // as the program does at start
    quorix::testing::TrustTestCA();
    server = quorix::testing::TestServer::Start({.tls = true, .inline_handlers = true});
    server->Handle<pb::GetOperationRequest, pb::Operation>(
        kGet,
        [](const pb::GetOperationRequest& req, pb::Operation* resp, quorix::testing::ServerCall&) {
          resp->set_id(req.id());
          resp->set_description("benchmark");
          return grpc::Status::OK;
        });
    auto tokener = std::make_shared<auth::FakeTokener>(std::vector<std::string>{"token"});
    sdk = *New({}, {WithResolvers({conn::NewBasicResolver("*", server->address())}),
                    WithCredentials(std::make_shared<TokenerCredentials>(tokener)),
                    WithUserAgentPrefix("benchmark")});
    connection = *sdk->Dial({}, *sdk->Resolve({}, "quorix.common.v1.OperationService"));
    stub = pb::OperationService::NewStub(connection->channel());
  }
  std::unique_ptr<quorix::testing::TestServer> server;
  std::shared_ptr<SDK> sdk;
  std::shared_ptr<conn::Connection> connection;
  std::unique_ptr<pb::OperationService::Stub> stub;
};

Fixture& Shared() {
  static Fixture* f = new Fixture();
  return *f;
}

// The calling thread's user and system CPU apart, and its allocations: the kernel's share
// (the loopback socket, waking the poller) is the same for both ways and dilutes their
// ratio; the allocations do not depend on the machine's load.
class ThreadUsage {
 public:
  ThreadUsage() : allocations_(thread_allocations) { getrusage(RUSAGE_THREAD, &start_); }
  void Report(benchmark::State& state) const {
    rusage end;
    getrusage(RUSAGE_THREAD, &end);
    const double n = static_cast<double>(state.iterations());
    state.counters["user_us"] = Micros(start_.ru_utime, end.ru_utime) / n;
    state.counters["sys_us"] = Micros(start_.ru_stime, end.ru_stime) / n;
    state.counters["allocs"] = static_cast<double>(thread_allocations - allocations_) / n;
  }

 private:
  static double Micros(const timeval& from, const timeval& to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e6 +
           static_cast<double>(to.tv_usec - from.tv_usec);
  }
  long allocations_;
  rusage start_;
};

// One call through the chain.
quorix::Status ChainCall(Fixture& f, const pb::GetOperationRequest& req) {
  pb::Operation resp;
  quorix::Status s = f.connection->Invoke({}, kGet, req, &resp);
  benchmark::DoNotOptimize(resp);
  return s;
}

// One call through the bare stub; with `like_chain`, carrying what the chain adds to a call
// on the wire (a key and a token header, a deadline), to tell gRPC's share of the chain's
// cost from its own.
grpc::Status StubCall(Fixture& f, const pb::GetOperationRequest& req, bool like_chain) {
  static const std::string key_header = "x-idempotency-key";
  static const std::string key = "0b6f4c5e-2d1a-4f3b-9c8d-7e6f5a4b3c2d";
  static const std::string token_header = "authorization";
  static const std::string token = "Bearer token";
  grpc::ClientContext ctx;
  if (like_chain) {
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
    ctx.AddMetadata(key_header, key);
    ctx.AddMetadata(token_header, token);
  }
  pb::Operation resp;
  grpc::Status s = f.stub->Get(&ctx, req, &resp);
  benchmark::DoNotOptimize(resp);
  return s;
}

pb::GetOperationRequest Request() {
  pb::GetOperationRequest req;
  req.set_id("op-1");
  return req;
}

void BM_UnaryCallFullChain(benchmark::State& state) {
  Fixture& f = Shared();
  const pb::GetOperationRequest req = Request();
  ThreadUsage usage;
  for (auto _ : state) {
    if (quorix::Status s = ChainCall(f, req); !s) state.SkipWithError(s.error().Message().c_str());
  }
  usage.Report(state);
}
BENCHMARK(BM_UnaryCallFullChain)->UseRealTime();

void BareStubCalls(benchmark::State& state, bool like_chain) {
  Fixture& f = Shared();
  const pb::GetOperationRequest req = Request();
  ThreadUsage usage;
  for (auto _ : state) {
    if (grpc::Status s = StubCall(f, req, like_chain); !s.ok()) {
      state.SkipWithError(s.error_message().c_str());
    }
  }
  usage.Report(state);
}

void BM_UnaryCallBareStub(benchmark::State& state) { BareStubCalls(state, false); }
BENCHMARK(BM_UnaryCallBareStub)->UseRealTime();

void BM_UnaryCallBareStubWithHeaders(benchmark::State& state) { BareStubCalls(state, true); }
BENCHMARK(BM_UnaryCallBareStubWithHeaders)->UseRealTime();

double ThreadCpuMicros() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Both ways in turns of a few calls within one run, so that both meet the same load of a
// shared machine: each iteration makes kTurn calls through the chain, then kTurn through
// the bare stub. Reports the calling thread's CPU a call of each, and their ratio.
void BM_UnaryCallChainOverStub(benchmark::State& state) {
  constexpr int kTurn = 16;
  Fixture& f = Shared();
  const pb::GetOperationRequest req = Request();
  double chain = 0;
  double stub = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuMicros();
    for (int i = 0; i < kTurn; ++i) {
      if (quorix::Status s = ChainCall(f, req); !s) {
        state.SkipWithError(s.error().Message().c_str());
      }
    }
    const double t1 = ThreadCpuMicros();
    for (int i = 0; i < kTurn; ++i) {
      if (grpc::Status s = StubCall(f, req, false); !s.ok()) {
        state.SkipWithError(s.error_message().c_str());
      }
    }
    const double t2 = ThreadCpuMicros();
    chain += t1 - t0;
    stub += t2 - t1;
  }
  const double calls = static_cast<double>(state.iterations()) * kTurn;
  state.counters["chain_us"] = chain / calls;
  state.counters["stub_us"] = stub / calls;
  state.counters["ratio"] = stub > 0 ? chain / stub : 0;
}
BENCHMARK(BM_UnaryCallChainOverStub)->UseRealTime();

// The three ways call by call in turns (the chain, the bare stub, the stub with the chain's
// headers), each call timed by the calling thread's CPU clock: a machine whose load comes
// and goes (other programs, a host that takes the core away for a while) then spoils single
// calls, which the quartiles of each way leave aside. Reports the median and lower quartile
// of each way a call, less what reading the clock twice costs, and the chain's ratios to the
// bare stub in both.
void BM_UnaryCallEachInTurn(benchmark::State& state) {
  Fixture& f = Shared();
  const pb::GetOperationRequest req = Request();
  std::vector<double> chain, stub, headers, clock;
  const auto timed = [](std::vector<double>& into, auto&& call) {
    const double t0 = ThreadCpuMicros();
    call();
    into.push_back(ThreadCpuMicros() - t0);
  };
  for (auto _ : state) {
    timed(chain, [&] {
      if (quorix::Status s = ChainCall(f, req); !s)
        state.SkipWithError(s.error().Message().c_str());
    });
    timed(stub, [&] {
      if (grpc::Status s = StubCall(f, req, false); !s.ok())
        state.SkipWithError(s.error_message().c_str());
    });
    timed(headers, [&] {
      if (grpc::Status s = StubCall(f, req, true); !s.ok())
        state.SkipWithError(s.error_message().c_str());
    });
    timed(clock, [] {});
  }
  const auto at = [](std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
  };
  for (const double q : {0.5, 0.25}) {
    const double overhead = at(clock, q);
    const double c = at(chain, q) - overhead;
    const double s = at(stub, q) - overhead;
    const double h = at(headers, q) - overhead;
    const std::string name = q == 0.5 ? "median" : "quartile";
    state.counters["chain_" + name + "_us"] = c;
    state.counters["stub_" + name + "_us"] = s;
    state.counters["headers_" + name + "_us"] = h;
    state.counters["ratio_" + name] = s > 0 ? c / s : 0;
    state.counters["headers_ratio_" + name] = s > 0 ? h / s : 0;
  }
}
BENCHMARK(BM_UnaryCallEachInTurn)->UseRealTime();

// The end of a chain that answers at once, reading the headers as the transport does.
class AnswerAtOnce : public conn::UnaryInvoker {
 public:
  quorix::Status Invoke(const conn::CallContext& ctx, const conn::UnaryCall& call,
                        const conn::CallOptions&) const override {
    size_t bytes = 0;
    ctx.ForEachOutgoing(
        [&bytes](std::string_view k, std::string_view v) { bytes += k.size() + v.size(); });
    benchmark::DoNotOptimize(bytes);
    static_cast<pb::Operation*>(call.response)->set_id("op-1");
    if (call.header) ++call.header->writes;
    return quorix::Ok();
  }
};

// One call through `chain` alone (a function of its own, for callgrind's --toggle-collect).
[[gnu::noinline]] quorix::Status AloneCall(const conn::UnaryChain& chain,
                                           const conn::UnaryInvoker& end,
                                           const pb::GetOperationRequest& req) {
  pb::Operation resp;
  conn::AttemptHeader header;
  quorix::Status s =
      conn::InvokeChain(chain, end, {}, conn::UnaryCall{kGet, &req, &resp, &header}, {});
  benchmark::DoNotOptimize(resp);
  return s;
}

// The chain's own work apart from gRPC: the SDK's layers, in the SDK's order and with its
// default bounds (vosdk/sdk.cc, vosdk/settings.h),
// over an end that answers at once. The first argument is how many KiB are written between
// calls: 0 leaves the layers' code and data warm; 65536 puts them out of every cache, as a
// real call's layers meet them after gRPC, the kernel and the server ran during the wait.
// The second picks the layers: bit i is the i-th layer. Reports the median call.
void BM_ChainAlone(benchmark::State& state) {
  auto tokener = std::make_shared<auth::FakeTokener>(std::vector<std::string>{"token"});
  const conn::UnaryChain layers = {
      conn::IdempotencyKeyInterceptor(),
      conn::UnaryClientTimeoutInterceptor(std::chrono::seconds(900)),
      auth::UnaryClientInterceptor(
          {}, {{"", std::make_shared<auth::AuthenticatorFromBearerTokener>(tokener)}}, false),
      conn::UnaryClientTimeoutInterceptor(std::chrono::seconds(60)),
      conn::UnaryClientRetryInterceptor({conn::RetryMax(3),
                                         conn::RetryPerAttemptTimeout(std::chrono::seconds(20)),
                                         serviceerror::WithServiceRetry()}),
      UnaryLoggingInterceptor({}, {}),
      serviceerror::UnaryClientInterceptor()};
  conn::UnaryChain chain;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (state.range(1) & (int64_t{1} << i)) chain.push_back(layers[i]);
  }
  const AnswerAtOnce end;
  const pb::GetOperationRequest req = Request();
  std::vector<char> evict(static_cast<size_t>(state.range(0)) << 10);
  std::vector<double> calls;
  for (auto _ : state) {
    for (size_t i = 0; i < evict.size(); i += 64) ++evict[i];
    benchmark::ClobberMemory();
    const double t0 = ThreadCpuMicros();
    quorix::Status s = AloneCall(chain, end, req);
    calls.push_back(ThreadCpuMicros() - t0);
    if (!s) state.SkipWithError(s.error().Message().c_str());
  }
  std::sort(calls.begin(), calls.end());
  state.counters["median_us"] = calls.empty() ? 0 : calls[calls.size() / 2];
}
BENCHMARK(BM_ChainAlone)->ArgsProduct({{0, 16384, 65536}, {0, 127, 1, 2, 4, 8, 16, 32, 64}});

}  // namespace
}  // namespace vosdk
