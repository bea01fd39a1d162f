// One unary call through a typed client and the SDK's whole interceptor chain, against
// the fake platform on one pooled TLS connection, beside the same call through the bare
// generated stub on the very same channel. The ratio of the two is the chain's overhead.
//
//   build/vosdk/services/typed_client_benchmark --benchmark_min_time=2
#include <benchmark/benchmark.h>
#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>

#include "quorix/iam/v2/project_service.grpc.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/conn/lock_checks.h"
#include "vosdk/sdk.h"
#include "vosdk/services/quorix/iam/v2/services.h"

namespace {

namespace v2 = ::quorix::iam::v2;

constexpr char kID[] = "project-e00bench0001";

// One platform, one SDK and one connection for the whole run, shared by both benchmarks.
struct Setup {
  Setup() {
    vosdk::conn::TurnOffLockOrderChecks();  // as the program does at start
    quorix::testing::TrustTestCA();
    platform = quorix::fakeplatform::FakePlatform::Start({});
    v2::Project project;
    project.mutable_metadata()->set_id(kID);
    project.mutable_metadata()->set_name("bench");
    platform->Put(project);
    sdk = *quorix::fakeplatform::NewPlatformSDK(*platform, /*tokens=*/{});
    client = vosdk::services::iam::v2::Services(sdk).Project();
    auto address = sdk->Resolve({}, "quorix.iam.v2.ProjectService");
    connection = *sdk->Dial({}, *address);
    stub = v2::ProjectService::NewStub(connection->channel());
    request.set_id(kID);
  }
  std::unique_ptr<quorix::fakeplatform::FakePlatform> platform;
  std::shared_ptr<vosdk::SDK> sdk;
  std::unique_ptr<vosdk::services::iam::v2::ProjectService> client;
  std::shared_ptr<vosdk::conn::Connection> connection;
  std::unique_ptr<v2::ProjectService::Stub> stub;
  v2::GetProjectRequest request;
};

Setup& Shared() {
  static Setup* setup = new Setup();
  return *setup;
}

void BM_TypedClientGet(benchmark::State& state) {
  Setup& s = Shared();
  vosdk::conn::CallContext ctx;
  for (auto _ : state) {
    auto project = s.client->Get(ctx, s.request, {});
    if (!project) state.SkipWithError(project.error().Message().c_str());
    benchmark::DoNotOptimize(project);
  }
}
BENCHMARK(BM_TypedClientGet)->UseRealTime();

void BM_BareStubGet(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) {
    grpc::ClientContext ctx;
    v2::Project project;
    grpc::Status status = s.stub->Get(&ctx, s.request, &project);
    if (!status.ok()) state.SkipWithError(status.error_message().c_str());
    benchmark::DoNotOptimize(project);
  }
}
BENCHMARK(BM_BareStubGet)->UseRealTime();

}  // namespace
