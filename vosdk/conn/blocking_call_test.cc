#include "vosdk/conn/blocking_call.h"

#include <google/protobuf/wrappers.pb.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/impl/rpc_method.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/tlsserver/test_server.h"
#include "vosdk/conn/grpc_log.h"
#include "vosdk/conn/metadata.h"

namespace vosdk::conn {
namespace {

using google::protobuf::StringValue;
using quorix::testing::ServerCall;
using quorix::testing::TestServer;

constexpr char kSayMethod[] = "/test.Echo/Say";
constexpr char kRawMethod[] = "/test.Echo/Raw";
constexpr char kBadTextMethod[] = "/test.Echo/BadText";

// An echo server whose requests script the answer: "fail" is refused with NOT_FOUND, a
// header, a trailer and error details; "slow" answers after five seconds; "headers" answers
// with the request's x-* headers. The raw method answers bytes that are no message, the
// bad text one a message whose string holds invalid UTF-8.
class BlockingCallTest : public testing::Test {
 protected:
  void SetUp() override {
    server_ = TestServer::Start({.tls = false});
    server_->Handle<StringValue, StringValue>(
        kSayMethod, [](const StringValue& req, StringValue* resp, ServerCall& c) {
          if (req.value() == "fail") {
            c.header().Append("x-request-id", "r1");
            c.trailer().Append("x-trace", "t1");
            return grpc::Status(grpc::StatusCode::NOT_FOUND, "gone",
                                "\x08\x05"
                                "details");
          }
          if (req.value() == "slow") c.Sleep(std::chrono::seconds(5));
          if (req.value() == "headers") {
            std::string seen;
            for (const auto& [k, v] : c.call().metadata.entries()) {
              if (k.starts_with("x-")) seen += k + "=" + v + ";";
            }
            resp->set_value(seen);
            return grpc::Status::OK;
          }
          resp->set_value("echo " + req.value());
          return grpc::Status::OK;
        });
    server_->Handle(kRawMethod, [](ServerCall&, std::string* out) {
      *out = "\xff\xff\xff";
      return grpc::Status::OK;
    });
    server_->Handle(kBadTextMethod, [](ServerCall&, std::string* out) {
      *out =
          "\x0a\x04"
          "ab\xff"
          "c";
      return grpc::Status::OK;
    });
    channel_ = grpc::CreateChannel(server_->address(), grpc::InsecureChannelCredentials());
    say_ = std::make_unique<grpc::internal::RpcMethod>(
        kSayMethod, grpc::internal::RpcMethod::NORMAL_RPC, channel_);
  }

  struct Answer {
    grpc::Status status;
    std::string text;
    Metadata header;
    Metadata trailer;
  };

  // One call of `text` on a queue of the pool; the call is set up by `prepare`.
  Answer Say(const std::string& text, const std::function<void(BlockingUnaryCall&)>& prepare = {},
             std::optional<std::chrono::nanoseconds> time_left = std::nullopt,
             const grpc::internal::RpcMethod* method = nullptr) {
    const QueuePool::Lease queue = pool_.Borrow();
    BlockingUnaryCall call(*channel_, method ? *method : *say_, queue, time_left);
    if (prepare) prepare(call);
    StringValue req, resp;
    req.set_value(text);
    Answer answer;
    answer.status = call.Run(req, &resp);
    answer.text = resp.value();
    call.CopyHeader(answer.header);
    call.CopyTrailer(answer.trailer);
    return answer;
  }

  std::unique_ptr<TestServer> server_;
  std::shared_ptr<grpc::Channel> channel_;
  std::unique_ptr<grpc::internal::RpcMethod> say_;
  QueuePool pool_;
};

TEST_F(BlockingCallTest, OneQueueServesCallsOneAfterAnotherWhateverTheirEnd) {
  struct Case {
    std::string text;
    std::function<void(BlockingUnaryCall&)> prepare;
    std::optional<std::chrono::nanoseconds> time_left;
    grpc::StatusCode code;
    std::string answer;
  };
  const auto cancelled = [](BlockingUnaryCall& c) { c.Cancel(); };
  const std::vector<Case> cases = {
      {"a", {}, std::nullopt, grpc::StatusCode::OK, "echo a"},
      {"fail", {}, std::nullopt, grpc::StatusCode::NOT_FOUND, ""},
      {"b", {}, std::chrono::seconds(20), grpc::StatusCode::OK, "echo b"},
      {"slow", {}, std::chrono::milliseconds(100), grpc::StatusCode::DEADLINE_EXCEEDED, ""},
      {"c", {}, std::nullopt, grpc::StatusCode::OK, "echo c"},
      {"d", cancelled, std::nullopt, grpc::StatusCode::CANCELLED, ""},
      {"e", {}, std::nullopt, grpc::StatusCode::OK, "echo e"},
  };
  for (const Case& c : cases) {
    Answer a = Say(c.text, c.prepare, c.time_left);
    EXPECT_EQ(a.status.error_code(), c.code) << c.text << ": " << a.status.error_message();
    EXPECT_EQ(a.text, c.answer) << c.text;
  }
  EXPECT_EQ(pool_.made(), 1u);
}

// An answer of many of gRPC's slices is read across them: fields that straddle two.
TEST_F(BlockingCallTest, ALargeAnswerComesWhole) {
  for (size_t size : {size_t{100}, size_t{40'000}, size_t{3'000'000}}) {
    std::string text(size, 'x');
    for (size_t i = 0; i < size; i += 997) text[i] = static_cast<char>('a' + i % 26);
    Answer a = Say(text);
    ASSERT_TRUE(a.status.ok()) << size << ": " << a.status.error_message();
    EXPECT_EQ(a.text, "echo " + text) << size;
  }
}

TEST_F(BlockingCallTest, AFailureBringsItsMessageDetailsHeaderAndTrailer) {
  Answer a = Say("fail");
  EXPECT_EQ(a.status.error_code(), grpc::StatusCode::NOT_FOUND);
  EXPECT_EQ(a.status.error_message(), "gone");
  EXPECT_EQ(a.status.error_details(),
            "\x08\x05"
            "details");
  EXPECT_EQ(a.header.Get("x-request-id"), std::vector<std::string_view>{"r1"});
  EXPECT_EQ(a.trailer.Get("x-trace"), std::vector<std::string_view>{"t1"});
}

TEST_F(BlockingCallTest, HeadersReachTheServerInOrderHoweverMany) {
  for (int n : {0, 1, 4, 5, 9}) {
    std::vector<std::string> values;
    for (int i = 0; i < n; ++i) values.push_back("v" + std::to_string(i));
    std::string want;
    for (int i = 0; i < n; ++i) want += "x-h=" + values[i] + ";";
    Answer a = Say("headers", [&](BlockingUnaryCall& c) {
      for (const std::string& v : values) c.AddHeader("x-h", v);
    });
    ASSERT_TRUE(a.status.ok()) << n << ": " << a.status.error_message();
    EXPECT_EQ(a.text, want) << n;
  }
}

TEST_F(BlockingCallTest, WhatGrpcCannotSendOrReadFailsTheCallInsteadOfTheProgram) {
  Answer bad_key = Say("a", [](BlockingUnaryCall& c) { c.AddHeader("Bad Key", "v"); });
  EXPECT_EQ(bad_key.status.error_code(), grpc::StatusCode::INTERNAL);

  // A method the server does not know; answers that are no message, or hold a string of
  // invalid UTF-8: the service's answer is at fault, with the library's reason when it
  // gives one, and the library writes nothing to standard error.
  const grpc::internal::RpcMethod unknown("/test.Echo/Nothing",
                                          grpc::internal::RpcMethod::NORMAL_RPC, channel_);
  EXPECT_EQ(Say("a", {}, std::nullopt, &unknown).status.error_code(),
            grpc::StatusCode::UNIMPLEMENTED);
  RouteProtobufLogs(quorix::log::Logger());
  const struct {
    const char* method;
    std::string message;
  } undecoded[] = {
      {kRawMethod,
       "cannot read the service's answer (google.protobuf.StringValue): its bytes are not a "
       "valid message"},
      {kBadTextMethod,
       "cannot read the service's answer (google.protobuf.StringValue): String field "
       "'google.protobuf.StringValue.value' contains invalid UTF-8 data when parsing a protocol "
       "buffer"},
  };
  for (const auto& c : undecoded) {
    SCOPED_TRACE(c.method);
    const grpc::internal::RpcMethod method(c.method, grpc::internal::RpcMethod::NORMAL_RPC,
                                           channel_);
    testing::internal::CaptureStderr();
    Answer garbled = Say("a", {}, std::nullopt, &method);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(garbled.status.error_code(), grpc::StatusCode::INTERNAL);
    EXPECT_EQ(garbled.status.error_message(), c.message);
  }

  // The queue is still good for the next call.
  EXPECT_EQ(Say("after").text, "echo after");
}

TEST_F(BlockingCallTest, ACancelFromAnotherThreadEndsACallInFlight) {
  const QueuePool::Lease queue = pool_.Borrow();
  BlockingUnaryCall call(*channel_, *say_, queue, std::nullopt);
  std::thread canceller([&call] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    call.Cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  StringValue req, resp;
  req.set_value("slow");
  grpc::Status s = call.Run(req, &resp);
  canceller.join();
  EXPECT_EQ(s.error_code(), grpc::StatusCode::CANCELLED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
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
        Answer a = Say(text);
        if (!a.status.ok() || a.text != "echo " + text) ++wrong[t];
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
