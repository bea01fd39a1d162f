#include "tests/tlsserver/test_server.h"

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/server_callback.h>

#include <thread>

#include "proto/thread.h"
#include "tests/tlsserver/reactor_order.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::testing {
namespace {

std::string ToString(const grpc::ByteBuffer& buffer) {
  std::vector<grpc::Slice> slices;
  (void)buffer.Dump(&slices);
  std::string out;
  for (const auto& s : slices) out.append(reinterpret_cast<const char*>(s.begin()), s.size());
  return out;
}

}  // namespace

bool ServerCall::Sleep(std::chrono::milliseconds d) {
  const auto until = std::chrono::steady_clock::now() + d;
  while (std::chrono::steady_clock::now() < until) {
    if (ctx_ && ctx_->IsCancelled()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// One reactor per call: read the request, answer on a thread of its own (handlers may
// sleep), finish.
class TestServer::Service : public grpc::CallbackGenericService {
 public:
  explicit Service(TestServer* owner) : owner_(owner) {}

  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* ctx) override {
    class Reactor : public grpc::ServerGenericBidiReactor {
     public:
      Reactor(TestServer* owner, grpc::GenericCallbackServerContext* ctx)
          : owner_(owner), ctx_(ctx) {
        quorix::testing::ReactorHandedBack(this);
        StartRead(&request_);
      }
      void OnReadDone(bool ok) override {
        quorix::testing::ReactorTaken(this);
        if (!ok) {
          quorix::testing::ReactorHandedBack(this);
          Finish(grpc::Status(grpc::StatusCode::INTERNAL, "no request"));
          return;
        }
        if (owner_->inline_handlers_) {
          Answer();
          return;
        }
        {
          std::lock_guard lock(owner_->active_mu_);
          ++owner_->active_;
        }
        quorix::proto::Thread([this] {
          TestServer* owner = owner_;
          Answer();
          std::lock_guard lock(owner->active_mu_);
          if (--owner->active_ == 0) owner->active_cv_.notify_all();
        }).detach();
      }
      void OnWriteDone(bool) override { quorix::testing::ReactorTaken(this); }
      void OnDone() override {
        quorix::testing::ReactorTaken(this);
        delete this;
      }

     private:
      void Answer() {
        ServerCall call;
        call.ctx_ = ctx_;
        call.call_.method = ctx_->method();
        for (const auto& [k, v] : ctx_->client_metadata()) {
          call.call_.metadata.Append(std::string_view(k.data(), k.size()),
                                     std::string_view(v.data(), v.size()));
        }
        call.call_.request = ToString(request_);
        std::string body;
        grpc::Status status = owner_->Serve(call, &body);
        for (const auto& [k, v] : call.header_.entries()) ctx_->AddInitialMetadata(k, v);
        for (const auto& [k, v] : call.trailer_.entries()) ctx_->AddTrailingMetadata(k, v);
        if (!status.ok()) {
          quorix::testing::ReactorHandedBack(this);
          quorix::testing::GrpcOwnAccesses grpc_own;
          Finish(status);
          return;
        }
        grpc::Slice slice(body);
        response_ = grpc::ByteBuffer(&slice, 1);
        quorix::testing::ReactorHandedBack(this);
        quorix::testing::GrpcOwnAccesses grpc_own;
        StartWriteAndFinish(&response_, grpc::WriteOptions(), grpc::Status::OK);
      }

      TestServer* owner_;
      grpc::GenericCallbackServerContext* ctx_;
      grpc::ByteBuffer request_;
      grpc::ByteBuffer response_;
    };
    return new Reactor(owner_, ctx);
  }

 private:
  TestServer* owner_;
};

std::unique_ptr<TestServer> TestServer::Start(Options options) {
  std::unique_ptr<TestServer> server(new TestServer());
  server->inline_handlers_ = options.inline_handlers;
  server->service_ = std::make_unique<Service>(server.get());
  // The server's credentials start gRPC's threads.
  quorix::proto::PrepareForThreads();
  std::shared_ptr<grpc::ServerCredentials> creds;
  if (options.tls) {
    const TestCertificates& ca = TestCA();
    grpc::SslServerCredentialsOptions ssl;
    ssl.pem_key_cert_pairs.push_back({ca.server_key_pem, ca.server_cert_pem});
    creds = grpc::SslServerCredentials(ssl);
  } else {
    creds = grpc::InsecureServerCredentials();
  }
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:0", creds, &server->port_);
  builder.RegisterCallbackGenericService(server->service_.get());
  server->server_ = builder.BuildAndStart();
  if (!server->server_) return nullptr;
  return server;
}

TestServer::~TestServer() {
  if (!server_) return;
  server_->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
  std::unique_lock lock(active_mu_);
  active_cv_.wait(lock, [this] { return active_ == 0; });
}

void TestServer::Handle(const std::string& method, Handler handler) {
  std::lock_guard lock(mu_);
  handlers_[method] = std::move(handler);
}

grpc::Status TestServer::Serve(ServerCall& call, std::string* response) {
  Handler handler;
  {
    std::lock_guard lock(mu_);
    calls_.push_back(call.call_);
    call.index_ = counts_[call.call_.method]++;
    auto it = handlers_.find(call.call_.method);
    if (it != handlers_.end()) handler = it->second;
  }
  if (!handler) {
    return grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "no handler for " + call.call_.method);
  }
  return handler(call, response);
}

std::vector<RecordedCall> TestServer::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

std::vector<RecordedCall> TestServer::Calls(const std::string& method) const {
  std::lock_guard lock(mu_);
  std::vector<RecordedCall> out;
  for (const auto& c : calls_) {
    if (c.method == method) out.push_back(c);
  }
  return out;
}

}  // namespace quorix::testing
