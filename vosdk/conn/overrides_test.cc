#include "vosdk/conn/overrides.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/testing/error_matchers.h"
#include "vosdk/conn/resolver_chain.h"

namespace vosdk::conn {
namespace {

using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(ParseOverridesTest, ParsesEntriesInOrderIgnoringBlanksAndEmptyEntries) {
  auto parsed = ParseOverrides(
      " quorix.compute.* = 127.0.0.1:8443 ; insecure ;,, "
      "quorix.iam.v1.ProfileService=localhost:9000;;no-tls-verify ,");
  ASSERT_TRUE(parsed) << parsed.error().Message();
  EXPECT_THAT(*parsed,
              ElementsAre(Override{"quorix.compute.*", "127.0.0.1:8443", true, false},
                          Override{"quorix.iam.v1.ProfileService", "localhost:9000", false, true}));
}

TEST(ParseOverridesTest, EmptyTextGivesNoEntries) {
  auto parsed = ParseOverrides(" , ,");
  ASSERT_TRUE(parsed);
  EXPECT_THAT(*parsed, IsEmpty());
}

TEST(ParseOverridesTest, AcceptsEmptyIDAndAddress) {
  auto parsed = ParseOverrides("=");
  ASSERT_TRUE(parsed);
  EXPECT_THAT(*parsed, ElementsAre(Override{"", "", false, false}));
}

// The port of "host:port" and "[v6]:port" is checked: bare IPv6 addresses, placeholders and
// the dialler's own schemes are the dialler's to judge.
TEST(ParseOverridesTest, AcceptsPortsInRangeAndAddressesWithoutAPort) {
  for (const char* address :
       {"h:1", "h:65535", "h:00443", "[::1]:443", "::1", "[::1]", "h", "{domain}",
        "{service}.{domain}:{port}", "unix:/run/q.sock", "unix:relative.sock", "unix-abstract:q",
        "dns:///h:443", "dns:h:443", "ipv4:127.0.0.1:1", "vsock:3:443"}) {
    auto parsed = ParseOverrides(std::string("a=") + address);
    ASSERT_TRUE(parsed) << address << ": " << parsed.error().Message();
    EXPECT_EQ(parsed->front().address, address);
  }
}

TEST(ParseOverridesTest, ReportsTheFirstMalformedEntry) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"a=b, quorix.x ", R"(missing "=" in "quorix.x")"},
      {" a=b=c ;insecure", R"(unexpected second "=" in "a=b=c ;insecure")"},
      {"a=b;fast", R"(unknown option "fast")"},
      {"a=b; Insecure ", R"(unknown option "Insecure")"},
      {"a=b;insecure;no-tls-verify",
       R"(options "insecure" and "no-tls-verify" are mutually exclusive in "a=b;insecure;no-tls-verify")"},
      {"a=b\t\"x\";q", R"(unknown option "q")"},
      {"x\"y", R"(missing "=" in "x\"y")"},
      {"ok=1, bad=2;nope, also=bad=3", R"(unknown option "nope")"},
      {"*=127.0.0.1:99999;insecure",
       R"(port "99999" is out of range 1-65535 in "*=127.0.0.1:99999;insecure")"},
      {"a=h:1, b=h:100000000", R"(port "100000000" is out of range 1-65535 in "b=h:100000000")"},
      {"a=h:0", R"(port "0" is out of range 1-65535 in "a=h:0")"},
      {"a=h:000", R"(port "000" is out of range 1-65535 in "a=h:000")"},
      {"a=[::1]:65536", R"(port "65536" is out of range 1-65535 in "a=[::1]:65536")"},
      {"a=h:99999999999999999999999",
       R"(port "99999999999999999999999" is out of range 1-65535 in "a=h:99999999999999999999999")"},
      // Anything but decimal digits: gRPC would dial "-1" as 65535 and the others as 0.
      {"*=127.0.0.1:-1;insecure",
       R"(port "-1" is not a decimal number in "*=127.0.0.1:-1;insecure")"},
      {"*=127.0.0.1:abc", R"(port "abc" is not a decimal number in "*=127.0.0.1:abc")"},
      {"*=127.0.0.1:;insecure", R"(port "" is not a decimal number in "*=127.0.0.1:;insecure")"},
      {"a=h:1, b=[::1]:", R"(port "" is not a decimal number in "b=[::1]:")"},
      {"a=h:+443", R"(port "+443" is not a decimal number in "a=h:+443")"},
      {"a=h: 443", R"(port " 443" is not a decimal number in "a=h: 443")"},
      {"a=h:0x1bb", R"(port "0x1bb" is not a decimal number in "a=h:0x1bb")"},
      {"a=h:44\xd9\xa3",
       "port \"44\xd9\xa3\" is not a decimal number in \"a=h:44\xd9\xa3\""},  // U+0663
  };
  for (const Case& c : cases) {
    EXPECT_THAT(ParseOverrides(c.text), IsErrorWithMessage(c.error)) << c.text;
  }
}

TEST(ParseResolverAndDialOptionsTest, OneEntryGivesItsResolverDirectly) {
  auto parsed = ParseResolverAndDialOptions("quorix.compute.*=127.0.0.1:1");
  ASSERT_TRUE(parsed);
  EXPECT_NE(dynamic_cast<const PrefixResolver*>(parsed->resolver.get()), nullptr);
  EXPECT_THAT(parsed->dial_options, IsEmpty());
  CallContext ctx;
  EXPECT_EQ(*parsed->resolver->Resolve(ctx, "quorix.compute.v1.DiskService"), "127.0.0.1:1");
  EXPECT_THAT(parsed->resolver->Resolve(ctx, "quorix.iam.v1.ProfileService"),
              IsErrorKind<UnknownServiceError>());
}

TEST(ParseResolverAndDialOptionsTest, EmptyTextGivesAnEmptyChain) {
  auto parsed = ParseResolverAndDialOptions("");
  ASSERT_TRUE(parsed);
  EXPECT_THAT(parsed->resolver->Resolve(CallContext(), "quorix.iam.v1.ProfileService"),
              IsErrorWithMessage("unknown service quorix.iam.v1.ProfileService"));
}

TEST(ParseResolverAndDialOptionsTest, TransportOptionsAreKeyedByAddressLaterWins) {
  auto parsed = ParseResolverAndDialOptions(
      "a.A=h1:1;insecure, b.B=h1:1;no-tls-verify, c.C=h2:2;insecure, d.D=h3:3");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->dial_options.size(), 2u);
  EXPECT_EQ(ResolveDialSettings("h1:1", parsed->dial_options).transport.security,
            TransportSecurity::kTlsNoVerify);
  EXPECT_EQ(ResolveDialSettings("h2:2", parsed->dial_options).transport.security,
            TransportSecurity::kPlaintext);
  EXPECT_EQ(ResolveDialSettings("h3:3", parsed->dial_options).transport.security,
            TransportSecurity::kTls);
  EXPECT_EQ(*parsed->resolver->Resolve(CallContext(), "c.C"), "h2:2");
}

TEST(ParseResolverAndDialOptionsTest, ErrorsComeUnchanged) {
  EXPECT_THAT(ParseResolverAndDialOptions("x"), IsErrorWithMessage(R"(missing "=" in "x")"));
}

TEST(ResolveDialSettingsTest, AddressOptionsComeAfterGeneralOnes) {
  DialOptions opts = {
      WithAddressDialOptions(
          "h:1", {WithTransportCredentials(PlaintextTransport()), WithUserAgent("per-address")}),
      WithTransportCredentials(NoVerifyTlsTransport()),
      WithUserAgent("general"),
  };
  DialSettings at = ResolveDialSettings("h:1", opts);
  EXPECT_EQ(at.transport.security, TransportSecurity::kPlaintext);
  EXPECT_EQ(at.user_agent, "per-address");
  DialSettings other = ResolveDialSettings("h:2", opts);
  EXPECT_EQ(other.transport.security, TransportSecurity::kTlsNoVerify);
  EXPECT_EQ(other.user_agent, "general");
}

}  // namespace
}  // namespace vosdk::conn
