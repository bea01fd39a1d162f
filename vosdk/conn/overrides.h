// Resolver overrides in text form, as the value of XRQ_OVERRIDE_RESOLVERS.
//
// The text is a comma-separated list of entries "<service-id>=<address>[;<option>…]".
// A service ID ending in "*" is a prefix. The options are "insecure" (plaintext to that
// address) and "no-tls-verify" (TLS that accepts any certificate); they exclude each other.
// Blanks around every part and empty entries are ignored:
//
//   quorix.compute.*=127.0.0.1:8443;no-tls-verify, quorix.iam.v1.ProfileService=localhost:9000
#ifndef QUORIX_VOSDK_CONN_OVERRIDES_H_
#define QUORIX_VOSDK_CONN_OVERRIDES_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vosdk/conn/dial_option.h"
#include "vosdk/conn/resolver.h"

namespace vosdk::conn {

/// One entry of an override text.
struct Override {
  std::string service_id;
  std::string address;
  bool insecure = false;
  bool no_tls_verify = false;

  friend bool operator==(const Override&, const Override&) = default;
};

/// The entries of `text` in order, or the first entry's error: `missing "=" in "<entry>"`,
/// `unexpected second "=" in "<entry>"`, `unknown option "<option>"`,
/// `port "<port>" is not a decimal number in "<entry>"` (a port of "host:port" or
/// "[v6]:port" that is empty or holds anything but digits: "-1", "abc", "+1"),
/// `port "<port>" is out of range 1-65535 in "<entry>"`,
/// `options "insecure" and "no-tls-verify" are mutually exclusive in "<entry>"`. Addresses
/// of the dialler's schemes ("unix:…", "dns:…") and ports that hold a placeholder are not
/// judged; an address without a port is dialled at 443 (dial_target.h).
quorix::Result<std::vector<Override>> ParseOverrides(std::string_view text);

/// A resolver and its dial options.
struct ResolverAndDialOptions {
  /// The one entry's resolver, or a chain of all entries' resolvers (empty for no entry).
  std::shared_ptr<const Resolver> resolver;
  /// One AddressDialOption per address with an option ("insecure": plaintext,
  /// "no-tls-verify": TLS without verification); a later entry for the same address
  /// replaces an earlier one.
  DialOptions dial_options;
};

/// The resolver and dial options of an override text; ParseOverrides's error unchanged.
quorix::Result<ResolverAndDialOptions> ParseResolverAndDialOptions(std::string_view text);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_OVERRIDES_H_
