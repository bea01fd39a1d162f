#include "cli/runtime/grpc/headers/request_metadata.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "cli/runtime/grpc/headers/container.h"

namespace quorix::cli::headers {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using vosdk::conn::CallContext;

constexpr char kAssistantTrace[] = "0af7651916cd43dd8448eb211c80319c";

// A run's environment without assistant settings; a test that needs them hands its own.
class TraceIDTest : public ::testing::Test {
 protected:
  const Environment none_;

  static std::string TraceParent(const CallContext& ctx) {
    return std::string(ctx.Outgoing().First(kTraceParentKey));
  }
};

TEST_F(TraceIDTest, RandomIdentityIsWrittenAsTraceParentAndFirstHeadersEntry) {
  auto container = std::make_shared<Container>();
  CallContext ctx = ContextWithTraceID(ContextWithContainer(CallContext(), container), none_);
  std::string parent = TraceParent(ctx);
  EXPECT_EQ(parent.size(), 55u);
  EXPECT_THAT(parent, MatchesRegex("00-[0-9a-f]{32}-[0-9a-f]{16}-01"));
  ASSERT_EQ(container->GetHeaders().size(), 1u);
  EXPECT_EQ(container->GetHeaders()[0], (Headers{"", parent.substr(3, 32), ""}));

  // Two runs never share an identity.
  CallContext other = ContextWithTraceID(CallContext(), none_);
  EXPECT_NE(TraceParent(other).substr(3, 32), parent.substr(3, 32));
  EXPECT_NE(TraceParent(other).substr(36, 16), parent.substr(36, 16));
}

TEST_F(TraceIDTest, AssistantTraceIDFromTheEnvironment) {
  struct Case {
    const char* env;
    bool used;
  };
  const Case cases[] = {
      {R"({"trace_id":"0af7651916cd43dd8448eb211c80319c"})", true},
      {R"({"Trace_ID":"0af7651916cd43dd8448eb211c80319c","other":1})", true},
      {R"({"trace_id":"0AF7651916CD43DD8448EB211C80319C"})", false},   // upper case
      {R"({"trace_id":"00000000000000000000000000000000"})", false},   // all zero
      {R"({"trace_id":"0af7651916cd43dd8448eb211c80319"})", false},    // 31 digits
      {R"({"trace_id":"0af7651916cd43dd8448eb211c80319c0"})", false},  // 33 digits
      {R"({"trace_id":"0af7651916cd43dd8448eb211c80319g"})", false},
      {R"({"trace_id":12})", false},
      {R"(not json)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    const Environment env = Environment::Of({{"QUORIX_AI_ASSISTANT_EXTERNAL_DATA", c.env}});
    auto container = std::make_shared<Container>();
    CallContext ctx = ContextWithTraceID(ContextWithContainer(CallContext(), container), env);
    std::string trace = TraceParent(ctx).substr(3, 32);
    EXPECT_EQ(trace == kAssistantTrace, c.used);
    EXPECT_EQ(container->GetHeaders().at(0).TraceID, trace);
    EXPECT_THAT(TraceParent(ctx), MatchesRegex("00-[0-9a-f]{32}-[0-9a-f]{16}-01"));
  }
}

TEST_F(TraceIDTest, RandomSourceIsRetriedUntilItGivesNonZeroBytes) {
  int reads = 0;
  // Fails twice, then gives zeros twice, then counts up.
  auto flaky = [&reads](uint8_t* out, size_t size) {
    ++reads;
    if (reads <= 2) return false;
    for (size_t i = 0; i < size; ++i) out[i] = reads <= 4 ? 0 : static_cast<uint8_t>(i + 1);
    return true;
  };
  CallContext ctx = ContextWithTraceID(CallContext(), none_, flaky);
  EXPECT_EQ(TraceParent(ctx), "00-0102030405060708090a0b0c0d0e0f10-0102030405060708-01");
  EXPECT_EQ(reads, 6);
}

TEST_F(TraceIDTest, BrokenRandomSourceGivesUpAfterAHundredReadsAndSendsNoParent) {
  int reads = 0;
  auto broken = [&reads](uint8_t*, size_t) {
    ++reads;
    return false;
  };
  auto container = std::make_shared<Container>();
  CallContext ctx =
      ContextWithTraceID(ContextWithContainer(CallContext(), container), none_, broken);
  EXPECT_EQ(reads, 200);  // trace ID and span ID
  EXPECT_FALSE(ctx.Outgoing().Has(kTraceParentKey));
  EXPECT_EQ(container->GetHeaders().at(0).TraceID, std::string(32, '0'));
}

TEST_F(TraceIDTest, KeepsEarlierMetadataAndRecordsNothingWithoutContainer) {
  CallContext base = CallContext().WithOutgoing({{"X-Other", "1"}, {"traceparent", "stale"}});
  CallContext ctx = ContextWithTraceID(base, none_);
  EXPECT_EQ(ctx.Outgoing().First("x-other"), "1");
  EXPECT_EQ(ctx.Outgoing().Get(kTraceParentKey).size(), 1u);
  EXPECT_NE(TraceParent(ctx), "stale");
  EXPECT_EQ(base.Outgoing().First(kTraceParentKey), "stale");
}

TEST(ParseTraceIDTest, HexRoundTrip) {
  auto id = ParseTraceID(kAssistantTrace);
  ASSERT_TRUE(id);
  EXPECT_EQ(HexID(id->data(), id->size()), kAssistantTrace);
}

TEST(CLICommandTest, SetsOneValueAndSkipsAnEmptyPath) {
  CallContext base = CallContext().WithOutgoing({{"x-other", "1"}});
  CallContext same = ContextWithCLICommand(base, "");
  EXPECT_FALSE(same.Outgoing().Has(kCLICommandKey));
  EXPECT_EQ(same.Outgoing(), base.Outgoing());

  CallContext ctx = ContextWithCLICommand(ContextWithCLICommand(base, "compute.instance.get"),
                                          "compute.disk.list");
  EXPECT_THAT(ctx.Outgoing().Get(kCLICommandKey), ElementsAre("compute.disk.list"));
  EXPECT_EQ(ctx.Outgoing().First("x-other"), "1");
  EXPECT_FALSE(base.Outgoing().Has(kCLICommandKey));
}

TEST(RegionRoutingFailoverTest, AllowIsSetOnce) {
  CallContext ctx = ContextWithRegionRoutingFailover(ContextWithRegionRoutingFailover(
      CallContext().WithOutgoing({{"X-Region-Routing-Failover", "deny"}})));
  EXPECT_THAT(ctx.Outgoing().Get(kRegionRoutingFailoverKey), ElementsAre("allow"));
}

}  // namespace
}  // namespace quorix::cli::headers
