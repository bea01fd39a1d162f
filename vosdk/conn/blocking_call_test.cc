#include "vosdk/conn/blocking_call.h"

#include <google/protobuf/wrappers.pb.h>
#include <grpcpp/client_context.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/impl/rpc_method.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/tlsserver/test_server.h"

namespace vosdk::conn {
namespace {

using google::protobuf::StringValue;
using quorix::testing::ServerCall;
using quorix::testing::TestServer;

constexpr char kSayMethod[] = "/test.Echo/Say";

// An echo server whose requests script the answer: "fail" is refused with NOT_FOUND and a
// header, "slow" answers after five seconds.
class BlockingCallTest : public testing::Test {
 protected:
  void SetUp() override {
    server_ = TestServer::Start({.tls = false});
    server_->Handle<StringValue, StringValue>(
        kSayMethod, [](const StringValue& req, StringValue* resp, ServerCall& c) {
          if (req.value() == "fail") {
            c.header().Append("x-request-id", "r1");
            return grpc::Status(grpc::StatusCode::NOT_FOUND, "gone");
          }
          if (req.value() == "slow") c.Sleep(std::chrono::seconds(5));
          resp->set_value("echo " + req.value());
          return grpc::Status::OK;
        });
    channel_ = grpc::CreateChannel(server_->address(), grpc::InsecureChannelCredentials());
    method_ = std::make_unique<grpc::internal::RpcMethod>(
        kSayMethod, grpc::internal::RpcMethod::NORMAL_RPC, channel_);
  }

  // One call of `text` on a queue of the pool; the context is set up by `prepare`.
  grpc::Status Say(const std::string& text, std::string* answer,
                   const std::function<void(grpc::ClientContext&)>& prepare = {}) {
    const QueuePool::Lease queue = pool_.Borrow();
    grpc::ClientContext context;
    if (prepare) prepare(context);
    StringValue req, resp;
    req.set_value(text);
    grpc::Status s = BlockingUnaryCall(*channel_, *method_, &context, queue, req, &resp);
    *answer = resp.value();
    return s;
  }

  std::unique_ptr<TestServer> server_;
  std::shared_ptr<grpc::Channel> channel_;
  std::unique_ptr<grpc::internal::RpcMethod> method_;
  QueuePool pool_;
};

TEST_F(BlockingCallTest, OneQueueServesCallsOneAfterAnotherWhateverTheirEnd) {
  struct Case {
    std::string text;
    std::function<void(grpc::ClientContext&)> prepare;
    grpc::StatusCode code;
    std::string answer;
  };
  const auto short_deadline = [](grpc::ClientContext& c) {
    c.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(100));
  };
  const auto cancelled = [](grpc::ClientContext& c) { c.TryCancel(); };
  const std::vector<Case> cases = {
      {"a", {}, grpc::StatusCode::OK, "echo a"},
      {"fail", {}, grpc::StatusCode::NOT_FOUND, ""},
      {"b", {}, grpc::StatusCode::OK, "echo b"},
      {"slow", short_deadline, grpc::StatusCode::DEADLINE_EXCEEDED, ""},
      {"c", {}, grpc::StatusCode::OK, "echo c"},
      {"d", cancelled, grpc::StatusCode::CANCELLED, ""},
      {"e", {}, grpc::StatusCode::OK, "echo e"},
  };
  for (const Case& c : cases) {
    std::string answer;
    grpc::Status s = Say(c.text, &answer, c.prepare);
    EXPECT_EQ(s.error_code(), c.code) << c.text << ": " << s.error_message();
    EXPECT_EQ(answer, c.answer) << c.text;
  }
  EXPECT_EQ(pool_.made(), 1u);
}

TEST_F(BlockingCallTest, TheHeaderOfTheCallReachesItsContext) {
  const QueuePool::Lease queue = pool_.Borrow();
  grpc::ClientContext context;
  StringValue req, resp;
  req.set_value("fail");
  grpc::Status s = BlockingUnaryCall(*channel_, *method_, &context, queue, req, &resp);
  EXPECT_EQ(s.error_message(), "gone");
  auto header = context.GetServerInitialMetadata();
  auto id = header.find("x-request-id");
  ASSERT_NE(id, header.end());
  EXPECT_EQ(std::string(id->second.data(), id->second.size()), "r1");
}

TEST_F(BlockingCallTest, ConcurrentCallsEachGetTheirOwnAnswerAndAtMostAQueueEach) {
  constexpr int kThreads = 4;
  constexpr int kCalls = 25;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        const std::string text = std::to_string(t) + "-" + std::to_string(i);
        std::string answer;
        if (!Say(text, &answer).ok() || answer != "echo " + text) ++wrong[t];
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
  EXPECT_GE(pool_.made(), 1u);
  EXPECT_LE(pool_.made(), static_cast<size_t>(kThreads));
}

}  // namespace
}  // namespace vosdk::conn
