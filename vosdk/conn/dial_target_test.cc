#include "vosdk/conn/dial_target.h"

#include <gtest/gtest.h>

namespace vosdk::conn {
namespace {

// gRPC dialled "127.0.0.1" and "[::1]" at port 0 and "localhost" at 443: every host
// without a port is dialled at 443 now, and what has a port, or is the dialler's own,
// as written.
TEST(DialTargetTest, AHostWithoutAPortIsDialledAt443) {
  const struct {
    std::string_view address;
    std::string target;
    std::string host;  // of DialHostPort; empty for none
    std::string port;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1:443", "127.0.0.1", "443"},
      {"localhost", "localhost:443", "localhost", "443"},
      {"compute.api.test", "compute.api.test:443", "compute.api.test", "443"},
      {"[::1]", "[::1]:443", "::1", "443"},
      {"::1", "[::1]:443", "::1", "443"},
      {"127.0.0.1:8443", "127.0.0.1:8443", "127.0.0.1", "8443"},
      {"[::1]:8443", "[::1]:8443", "::1", "8443"},
      {"dns:///h:1", "dns:///h:1", "", ""},
      {"unix:/run/q.sock", "unix:/run/q.sock", "", ""},
      {"ipv4:127.0.0.1:1", "ipv4:127.0.0.1:1", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(DialTarget(c.address), c.target);
    const std::optional<HostPort> at = DialHostPort(c.address);
    ASSERT_EQ(at.has_value(), !c.host.empty());
    if (!at) continue;
    EXPECT_EQ(at->host, c.host);
    EXPECT_EQ(at->port, c.port);
  }
}

// The server a proxy is asked for: what a host and port name, and the name a dns address
// resolves; no proxy serves a socket or a list of addresses.
TEST(DialTargetTest, TheServerOfAnAddressForTheProxyRule) {
  const struct {
    std::string_view address;
    std::string server;  // HostPortText of ServerHostPort; empty for none
  } cases[] = {
      {"api.test:443", "api.test:443"},
      {"127.0.0.1", "127.0.0.1:443"},
      {"[::1]:8443", "[::1]:8443"},
      {"dns:///api.test:8443", "api.test:8443"},
      {"dns:api.test", "api.test:443"},
      {"dns://8.8.8.8/api.test:1", "api.test:1"},
      {"dns://8.8.8.8", ""},
      {"dns:///", ""},
      {"unix:/run/q.sock", ""},
      {"ipv4:127.0.0.1:1", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const std::optional<HostPort> at = ServerHostPort(c.address);
    EXPECT_EQ(at ? HostPortText(*at) : "", c.server);
  }
}

}  // namespace
}  // namespace vosdk::conn
