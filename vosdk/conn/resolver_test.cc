#include "vosdk/conn/resolver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "base/testing/error_matchers.h"
#include "vosdk/conn/endpoint_labels.h"
#include "vosdk/conn/resolver_chain.h"
#include "vosdk/conn/resolver_layers.h"

namespace vosdk::conn {
namespace {

using quorix::Error;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::Result;
using quorix::log::Logger;
using quorix::log::MemoryHandler;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Counts its calls and answers a fixed result.
class FakeResolver : public Resolver {
 public:
  explicit FakeResolver(Result<Address> answer) : answer_(std::move(answer)) {}
  Result<Address> Resolve(const CallContext&, const ServiceID&) const override {
    ++calls;
    return answer_;
  }
  std::string_view TypeName() const override { return "FakeResolver"; }
  mutable std::atomic<int> calls{0};

 private:
  Result<Address> answer_;
};

TEST(ConventionResolverTest, DerivesTheHostFromTheLabelOrTheGroup) {
  static constexpr EndpointLabel kLabels[] = {
      {"quorix.iam.v1.TokenExchangeService", "tokens.iam"},
      {"quorix.iam.v1.ProfileService", "cpl.iam"},
  };
  RegisterEndpointLabels(kLabels);
  RegisterEndpointLabel("quorix.iam.v1.ProfileService", "override.iam");
  ConventionResolver r;
  CallContext ctx;
  EXPECT_EQ(*r.Resolve(ctx, "quorix.compute.v1.InstanceService"), "compute.{domain}");
  EXPECT_EQ(*r.Resolve(ctx, "quorix.iam.v1.TokenExchangeService"), "tokens.iam.{domain}");
  EXPECT_EQ(*r.Resolve(ctx, "quorix.iam.v1.ProfileService"), "override.iam.{domain}");
  EXPECT_EQ(*r.Resolve(ctx, "quorix.a."), "a.{domain}");
  for (const char* id : {"quorix.compute", "other.compute.v1.X", "quorix", "", "Quorix.a.b"}) {
    EXPECT_THAT(r.Resolve(ctx, id), IsErrorWithMessage(std::string("unknown service ") + id));
    EXPECT_THAT(r.Resolve(ctx, id), IsErrorKind<UnknownServiceError>());
  }
}

TEST(BasicResolverTest, StarMakesAPrefix) {
  CallContext ctx;
  auto prefix = NewBasicResolver("quorix.compute.*", "p:1");
  EXPECT_EQ(*prefix->Resolve(ctx, "quorix.compute.v1.DiskService"), "p:1");
  EXPECT_THAT(prefix->Resolve(ctx, "quorix.iam.v1.X"), IsErrorKind<UnknownServiceError>());
  auto single = NewBasicResolver("quorix.compute.v1.DiskService", "s:1");
  EXPECT_EQ(*single->Resolve(ctx, "quorix.compute.v1.DiskService"), "s:1");
  EXPECT_THAT(single->Resolve(ctx, "quorix.compute.v1.DiskServiceX"),
              IsErrorKind<UnknownServiceError>());
  EXPECT_EQ(*NewBasicResolver("*", "all:1")->Resolve(ctx, "anything"), "all:1");
}

TEST(ResolversChainTest, FirstAnswerWinsUnknownIsSkippedOtherFailuresAreJoined) {
  CallContext ctx;
  auto unknown = std::make_shared<FakeResolver>(quorix::Fail(NewUnknownServiceError("x.Y")));
  auto broken = std::make_shared<FakeResolver>(quorix::Fail(Error("backend down")));
  auto broken2 = std::make_shared<FakeResolver>(quorix::Fail(Error("also down")));
  auto good = std::make_shared<FakeResolver>(Address("good:1"));
  auto after = std::make_shared<FakeResolver>(Address("after:1"));

  EXPECT_EQ(*ResolversChain({unknown, broken, good, after}).Resolve(ctx, "x.Y"), "good:1");
  EXPECT_EQ(after->calls, 0);
  EXPECT_THAT(ResolversChain({unknown, broken, broken2}).Resolve(ctx, "x.Y"),
              IsErrorWithMessage("backend down\nalso down"));
  EXPECT_THAT(ResolversChain({unknown}).Resolve(ctx, "x.Y"),
              IsErrorWithMessage("unknown service x.Y"));
  // An unknown-service answer for another ID is a failure like any other.
  EXPECT_THAT(ResolversChain({unknown}).Resolve(ctx, "a.B"),
              IsErrorWithMessage("unknown service x.Y"));
  EXPECT_THAT(ResolversChain({}).Resolve(ctx, "a.B"), IsErrorKind<UnknownServiceError>());
}

TEST(ResolversChainTest, NewChainFlattensOneLevel) {
  auto a = NewBasicResolver("a", "1");
  auto b = NewBasicResolver("b", "2");
  auto inner = NewResolversChain({a, b});
  auto nested = std::make_shared<ResolversChain>(std::vector<std::shared_ptr<const Resolver>>{
      std::make_shared<ResolversChain>(std::vector<std::shared_ptr<const Resolver>>{a})});
  auto chain = NewResolversChain({inner, nested, a});
  ASSERT_EQ(chain->members().size(), 4u);
  EXPECT_EQ(chain->members()[0], a);
  EXPECT_EQ(chain->members()[1], b);
  EXPECT_NE(dynamic_cast<const ResolversChain*>(chain->members()[2].get()), nullptr);
}

TEST(LoggingResolverTest, LogsSuccessWithTheResolversAttributes) {
  auto handler = std::make_shared<MemoryHandler>();
  auto logged = NewLoggingResolver(Logger(handler), NewBasicResolver("quorix.compute.*", "h:1"));
  EXPECT_EQ(*logged->Resolve(CallContext(), "quorix.compute.v1.DiskService"), "h:1");
  EXPECT_THAT(logged->Resolve(CallContext(), "quorix.iam.v1.X"),
              IsErrorKind<UnknownServiceError>());
  EXPECT_THAT(handler->Lines(),
              ElementsAre("level=DEBUG msg=\"service address is resolved by resolver\" "
                          "service=quorix.compute.v1.DiskService address=h:1 "
                          "resolver_type=PrefixResolver route=override "
                          "resolver_prefix=quorix.compute."));
}

TEST(LoggingResolverTest, WrapsChainMembersAndKeepsLoggingResolvers) {
  auto first = std::make_shared<MemoryHandler>();
  auto second = std::make_shared<MemoryHandler>();
  auto once = NewLoggingResolver(Logger(first), std::make_shared<ConventionResolver>());
  EXPECT_EQ(NewLoggingResolver(Logger(second), once), once);
  auto chain =
      NewLoggingResolver(Logger(second), NewResolversChain({NewBasicResolver("a.B", "x:1"), once}));
  const auto* as_chain = dynamic_cast<const ResolversChain*>(chain.get());
  ASSERT_NE(as_chain, nullptr);
  EXPECT_EQ(as_chain->members()[1], once);
  EXPECT_EQ(*chain->Resolve(CallContext(), "quorix.vpc.v1.NetworkService"), "vpc.{domain}");
  EXPECT_THAT(first->Lines(), ElementsAre(HasSubstr("route=gateway")));
  EXPECT_THAT(second->Lines(), IsEmpty());
}

TEST(TemplateExpanderTest, ReplacesEveryOccurrence) {
  auto next = NewBasicResolver("*", "{a}.x.{a}.{b}");
  TemplateExpander expander(next, {{"{a}", "one"}, {"{b}", "{a}"}, {"", "never"}});
  auto got = expander.Resolve(CallContext(), "s");
  ASSERT_TRUE(got);
  // Each placeholder is replaced once; a replacement is not expanded again by its own key.
  EXPECT_THAT(*got, testing::AnyOf("one.x.one.{a}", "one.x.one.one"));
  auto failing = std::make_shared<FakeResolver>(quorix::Fail(Error("no")));
  EXPECT_THAT(TemplateExpander(failing, {}).Resolve(CallContext(), "s"), IsErrorWithMessage("no"));
}

TEST(CachedResolverTest, SecondResolutionComesFromTheCacheSilently) {
  auto handler = std::make_shared<MemoryHandler>();
  auto next = std::make_shared<FakeResolver>(Address("h:1"));
  CachedResolver cached(Logger(handler), next);
  EXPECT_EQ(*cached.Resolve(CallContext(), "a.B"), "h:1");
  EXPECT_EQ(*cached.Resolve(CallContext(), "a.B"), "h:1");
  EXPECT_EQ(next->calls, 1);
  EXPECT_THAT(handler->Lines(),
              ElementsAre("level=DEBUG msg=\"resolving service address\" service=a.B",
                          "level=DEBUG msg=\"service address is resolved\" service=a.B "
                          "address=h:1"));
}

TEST(CachedResolverTest, FailuresAreNotCached) {
  auto next = std::make_shared<FakeResolver>(quorix::Fail(Error("down")));
  CachedResolver cached(Logger(), next);
  EXPECT_THAT(cached.Resolve(CallContext(), "a.B"), IsErrorWithMessage("down"));
  EXPECT_THAT(cached.Resolve(CallContext(), "a.B"), IsErrorWithMessage("down"));
  EXPECT_EQ(next->calls, 2);
}

TEST(ContextResolverTest, AResolverInTheContextBypassesTheLayersBelow) {
  auto below = std::make_shared<FakeResolver>(Address("below:1"));
  ContextResolver r(Logger(), below);
  EXPECT_EQ(*r.Resolve(CallContext(), "a.B"), "below:1");
  CallContext carrying = WithResolver(CallContext(), NewBasicResolver("a.B", "ctx:1"));
  EXPECT_EQ(*r.Resolve(carrying, "a.B"), "ctx:1");
  EXPECT_THAT(r.Resolve(carrying, "c.D"), IsErrorKind<UnknownServiceError>());
  EXPECT_EQ(below->calls, 1);
}

}  // namespace
}  // namespace vosdk::conn
