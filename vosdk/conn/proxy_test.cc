#include "vosdk/conn/proxy.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vosdk::conn {
namespace {

using quorix::Environment;

// Which variable names the proxy of each kind of connection, in either case, and which
// stands first when several are set.
TEST(ProxyForTest, TheFirstVariableSetNamesTheProxy) {
  const struct {
    std::string name;
    Environment::Vars vars;
    std::string scheme;
    std::string want;  // the proxy's URL, empty for none
    std::string variable;
  } cases[] = {
      {"none", {}, "https", "", ""},
      {"HTTPS_PROXY", {{"HTTPS_PROXY", "http://p:1"}}, "https", "http://p:1", "HTTPS_PROXY"},
      {"https_proxy", {{"https_proxy", "p:2"}}, "https", "http://p:2", "https_proxy"},
      {"the upper case first",
       {{"HTTPS_PROXY", "u:1"}, {"https_proxy", "l:1"}},
       "https",
       "http://u:1",
       "HTTPS_PROXY"},
      {"an empty value is none",
       {{"HTTPS_PROXY", ""}, {"https_proxy", "l:1"}},
       "https",
       "http://l:1",
       "https_proxy"},
      {"http's are not https's", {{"HTTP_PROXY", "h:1"}, {"http_proxy", "h:2"}}, "https", "", ""},
      {"https's are not http's", {{"HTTPS_PROXY", "u:1"}, {"https_proxy", "l:1"}}, "http", "", ""},
      {"HTTP_PROXY for http", {{"HTTP_PROXY", "h:1"}}, "http", "http://h:1", "HTTP_PROXY"},
      {"http_proxy for http", {{"http_proxy", "h:2"}}, "http", "http://h:2", "http_proxy"},
      {"the scheme in either case", {{"HTTP_PROXY", "h:1"}}, "HTTP", "http://h:1", "HTTP_PROXY"},
      // Other libraries' own names are read by neither client.
      {"grpc_proxy", {{"grpc_proxy", "g:1"}}, "https", "", ""},
      {"ALL_PROXY", {{"ALL_PROXY", "a:1"}, {"all_proxy", "a:2"}}, "https", "", ""},
      {"ALL_PROXY for http", {{"ALL_PROXY", "a:1"}}, "http", "", ""},
      {"port 80 when none",
       {{"HTTPS_PROXY", "http://proxy.corp"}},
       "https",
       "http://proxy.corp:80",
       "HTTPS_PROXY"},
      {"a path is dropped",
       {{"HTTPS_PROXY", "http://p:3128/"}},
       "https",
       "http://p:3128",
       "HTTPS_PROXY"},
      {"an IPv6 proxy",
       {{"HTTPS_PROXY", "http://[::1]:3128"}},
       "https",
       "http://[::1]:3128",
       "HTTPS_PROXY"},
      {"user info",
       {{"HTTPS_PROXY", "http://alice:p%40ss@p:1"}},
       "https",
       "http://p:1",
       "HTTPS_PROXY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto proxy = ProxyRule(Environment::Of(c.vars)).For(c.scheme, "api.test", "443");
    ASSERT_TRUE(proxy) << proxy.error().Message();
    EXPECT_EQ(proxy->has_value(), !c.want.empty());
    if (!proxy->has_value()) continue;
    EXPECT_EQ("http://" + (*proxy)->HostPort(), c.want);
    EXPECT_EQ((*proxy)->variable, c.variable);
  }
  auto with_user = ProxyRule(Environment::Of({{"HTTPS_PROXY", "http://alice:p%40ss@p:1"}}))
                       .For("https", "h", "443");
  ASSERT_TRUE(with_user && *with_user);
  EXPECT_EQ((*with_user)->user, "alice");
  EXPECT_EQ((*with_user)->password, "p@ss");
  EXPECT_EQ((*with_user)->shown, "http://alice:**@p:1");
  EXPECT_EQ((*with_user)->HostPort(), "p:1");
  // A user alone may be a token: it is masked whole.
  auto user_alone =
      ProxyRule(Environment::Of({{"HTTPS_PROXY", "http://t0ken@p:1"}})).For("https", "h", "443");
  ASSERT_TRUE(user_alone && *user_alone);
  EXPECT_EQ((*user_alone)->BasicCredentials(), "t0ken:");
  EXPECT_EQ((*user_alone)->shown, "http://**@p:1");
}

// NO_PROXY's usual forms, for hosts that match and hosts that do not.
TEST(ProxyForTest, TheExceptionsSendMatchingHostsDirect) {
  const struct {
    std::string exceptions;
    std::string host;
    std::string port;
    bool direct;
  } cases[] = {
      {"*", "anything.test", "443", true},
      {"127.0.0.1", "127.0.0.1", "443", true},
      {"127.0.0.1", "127.0.0.2", "443", false},
      {"10.0.0.0/8", "10.1.2.3", "443", true},
      {"10.0.0.0/8", "11.1.2.3", "443", false},
      {"127.0.0.0/31", "127.0.0.1", "1", true},
      {"::1", "::1", "443", true},
      {"[::1]:443", "::1", "443", true},
      {"fd00::/8", "fd12::1", "443", true},
      {"example.com", "example.com", "443", true},
      {"example.com", "api.example.com", "443", true},
      {"example.com", "badexample.com", "443", false},
      {".example.com", "api.example.com", "443", true},
      {".example.com", "example.com", "443", false},
      {"*.example.com", "api.example.com", "443", true},
      {"Example.COM", "API.example.com", "443", true},
      {"example.com:8443", "example.com", "8443", true},
      {"example.com:8443", "example.com", "443", false},
      {" a.test , example.com ", "example.com", "443", true},
      {",,", "example.com", "443", false},
      {"localhost", "127.0.0.1", "443", false},
      {"localhost", "localhost", "443", true},
      {"127.0.0.1:443", "127.0.0.1", "8443", false},
      {"10.0.0.0/33", "10.0.0.1", "443", false},
      // Prefixes that end inside a byte: each bit of the prefix counts, and none past it.
      {"127.0.0.2/31", "127.0.0.1", "443", false},
      {"127.0.0.2/31", "127.0.0.2", "443", true},
      {"127.0.0.2/31", "127.0.0.3", "443", true},
      {"127.0.0.2/31", "127.0.0.4", "443", false},
      {"10.0.0.0/9", "10.127.255.255", "443", true},
      {"10.0.0.0/9", "10.128.0.0", "443", false},
      {"192.168.4.0/22", "192.168.7.1", "443", true},
      {"192.168.4.0/22", "192.168.8.1", "443", false},
      {"192.168.4.0/22", "192.168.3.255", "443", false},
      {"128.0.0.0/1", "200.1.1.1", "443", true},
      {"128.0.0.0/1", "127.255.255.255", "443", false},
      {"127.0.0.1/32", "127.0.0.1", "443", true},
      {"0.0.0.0/0", "8.8.8.8", "443", true},
      {"fd00::/7", "fc00::1", "443", true},
      {"fd00::/7", "fe00::1", "443", false},
      {"2001:db8::/33", "2001:db8:7fff::1", "443", true},
      {"2001:db8::/33", "2001:db8:8000::1", "443", false},
      {"::2/127", "::1", "443", false},
      {"::2/127", "::3", "443", true},
      {"::/0", "::1", "443", true},
      {"::1/129", "::1", "443", false},
      {"10.0.0.0/8", "::ffff:10.0.0.1", "443", false},
      {"::1", "127.0.0.1", "443", false},
      // Loopback is proxied as any host unless an exception names it.
      {"example.com", "127.0.0.1", "443", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exceptions + " / " + c.host + ":" + c.port);
    for (const char* variable : {"NO_PROXY", "no_proxy"}) {
      auto proxy = ProxyRule(Environment::Of({{"HTTPS_PROXY", "p:1"}, {variable, c.exceptions}}))
                       .For("https", c.host, c.port);
      ASSERT_TRUE(proxy);
      EXPECT_EQ(!proxy->has_value(), c.direct) << variable;
    }
  }
  // NO_PROXY stands before no_proxy; gRPC's no_grpc_proxy is read by neither client.
  for (const auto& [vars, direct] : std::vector<std::pair<Environment::Vars, bool>>{
           {{{"NO_PROXY", "other.test"}, {"no_proxy", "*"}}, false},
           {{{"NO_PROXY", ""}, {"no_proxy", "*"}}, true},
           {{{"no_grpc_proxy", "*"}}, false}}) {
    Environment::Vars all = vars;
    all.emplace("HTTPS_PROXY", "p:1");
    auto proxy = ProxyRule(Environment::Of(all)).For("https", "api.test", "443");
    ASSERT_TRUE(proxy);
    EXPECT_EQ(!proxy->has_value(), direct) << vars.begin()->first << "=" << vars.begin()->second;
  }
}

// A link-local address, where the instance metadata service answers, goes direct whatever
// the variables say, a bad proxy value too.
TEST(ProxyForTest, ALinkLocalAddressGoesDirect) {
  const Environment env = Environment::Of({{"HTTP_PROXY", "socks5://p:1"}, {"HTTPS_PROXY", "p:1"}});
  for (const char* host : {"169.254.169.254", "169.254.0.1", "fe80::1", "FE80::a:1"}) {
    for (const char* scheme : {"http", "https"}) {
      auto proxy = ProxyRule(env).For(scheme, host, "80");
      ASSERT_TRUE(proxy) << host;
      EXPECT_FALSE(proxy->has_value()) << host << " " << scheme;
    }
  }
  for (const char* host : {"169.253.255.255", "169.255.0.1", "fec0::1", "metadata.test"}) {
    auto proxy = ProxyRule(env).For("https", host, "80");
    ASSERT_TRUE(proxy) << host;
    EXPECT_TRUE(proxy->has_value()) << host;
  }
}

// The user info is all before the value's last "@": a password's raw "@", "/", "?", "#"
// and ":" are its own, read once into the parts, and never in what a message shows.
TEST(ProxyForTest, APasswordMayHoldAnyReservedCharacter) {
  const struct {
    std::string value;
    std::string user;
    std::string password;
    std::string host_port;
    std::string shown_user;  // the user as written
  } cases[] = {
      {"http://alice:s3cr3t-PW/x@127.0.0.1:3128", "alice", "s3cr3t-PW/x", "127.0.0.1:3128",
       "alice"},
      {"http://alice:p@ss-W0rd@127.0.0.1:3128", "alice", "p@ss-W0rd", "127.0.0.1:3128", "alice"},
      {"http://alice:a?b#c@127.0.0.1:3128/", "alice", "a?b#c", "127.0.0.1:3128", "alice"},
      {"http://alice:e:f@[::1]:3128/path?q#f", "alice", "e:f", "[::1]:3128", "alice"},
      {"alice:p%40ss%2F@proxy.corp", "alice", "p@ss/", "proxy.corp:80", "alice"},
      {"http://al%3Aice:@p:1", "al:ice", "", "p:1", "al%3Aice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto proxy = ProxyRule(Environment::Of({{"HTTPS_PROXY", c.value}})).For("https", "h", "443");
    ASSERT_TRUE(proxy) << proxy.error().Message();
    ASSERT_TRUE(proxy->has_value());
    EXPECT_EQ((*proxy)->user, c.user);
    EXPECT_EQ((*proxy)->password, c.password);
    EXPECT_EQ((*proxy)->HostPort(), c.host_port);
    EXPECT_EQ((*proxy)->shown, "http://" + c.shown_user + ":**@" + c.host_port);
  }
}

TEST(ProxyForTest, AValueThatIsNoHttpUrlIsRefusedNamingTheVariable) {
  const struct {
    std::string value;
    std::string message;
  } cases[] = {
      {"socks5://p:1080",
       "proxy from HTTPS_PROXY: \"socks5://p:1080\" is no http URL: the scheme \"socks5\" is not "
       "supported, only http"},
      {"https://alice:secret@p:1",
       "proxy from HTTPS_PROXY: \"https://alice:**@p:1\" is no http URL: the scheme \"https\" is "
       "not supported, only http"},
      {"http://p:99999",
       "proxy from HTTPS_PROXY: \"http://p:99999\" is no http URL: its port "
       "\"99999\" is not 1-65535"},
      {"http://:1", "proxy from HTTPS_PROXY: \"http://:1\" is no http URL: it names no host"},
      // The password is never shown, whatever it holds; what is no port may be one.
      {"socks5://alice:s3/cr3t@h:1",
       "proxy from HTTPS_PROXY: \"socks5://alice:**@h:1\" is no http URL: the scheme "
       "\"socks5\" is not supported, only http"},
      {"http://alice:s3cr3t-PW/x@127.0.0.1:99999",
       "proxy from HTTPS_PROXY: \"http://alice:**@127.0.0.1:99999\" is no http URL: its port "
       "\"99999\" is not 1-65535"},
      {"http://alice:s3cr3t-PW",
       "proxy from HTTPS_PROXY: \"http://alice:**\" is no http URL: its "
       "port is no number"},
      {"http://alice:s3cr3t-PW@",
       "proxy from HTTPS_PROXY: \"http://alice:**@\" is no http URL: "
       "it names no host"},
      {"http://t0ken@[::1",
       "proxy from HTTPS_PROXY: \"http://**@[::1\" is no http URL: its IPv6 "
       "address has no closing \"]\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto proxy = ProxyRule(Environment::Of({{"HTTPS_PROXY", c.value}})).For("https", "h", "443");
    ASSERT_FALSE(proxy);
    EXPECT_EQ(proxy.error().Message(), c.message);
    EXPECT_TRUE(proxy.error().Is<ProxySettingError>());
  }
}

}  // namespace
}  // namespace vosdk::conn
