// One unary call through the SDK's whole interceptor chain, beside the same call through
// the bare generated stub on the same pooled TLS channel, against a loopback server.
#include <benchmark/benchmark.h>
#include <grpcpp/channel.h>

#include "quorix/common/v1/operation_service.grpc.pb.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/auth/fake_tokener.h"
#include "vosdk/conn/resolver.h"
#include "vosdk/sdk.h"

namespace vosdk {
namespace {

namespace pb = ::quorix::common::v1;
constexpr char kGet[] = "/quorix.common.v1.OperationService/Get";

struct Fixture {
  Fixture() {
    quorix::testing::TrustTestCA();
    server = quorix::testing::TestServer::Start({.tls = true, .inline_handlers = true});
    server->Handle<pb::GetOperationRequest, pb::Operation>(
        kGet, [](const pb::GetOperationRequest& req, pb::Operation* resp, quorix::testing::ServerCall&) {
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

void BM_UnaryCallFullChain(benchmark::State& state) {
  Fixture& f = Shared();
  pb::GetOperationRequest req;
  req.set_id("op-1");
  for (auto _ : state) {
    pb::Operation resp;
    quorix::Status s = f.connection->Invoke({}, kGet, req, &resp);
    if (!s) state.SkipWithError(s.error().Message().c_str());
    benchmark::DoNotOptimize(resp);
  }
}
BENCHMARK(BM_UnaryCallFullChain)->UseRealTime();

void BM_UnaryCallBareStub(benchmark::State& state) {
  Fixture& f = Shared();
  pb::GetOperationRequest req;
  req.set_id("op-1");
  for (auto _ : state) {
    grpc::ClientContext ctx;
    pb::Operation resp;
    grpc::Status s = f.stub->Get(&ctx, req, &resp);
    if (!s.ok()) state.SkipWithError(s.error_message().c_str());
    benchmark::DoNotOptimize(resp);
  }
}
BENCHMARK(BM_UnaryCallBareStub)->UseRealTime();

}  // namespace
}  // namespace vosdk
