#include "vosdk/conn/overrides.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>

#include "base/text.h"
#include "vosdk/conn/dial_target.h"
#include "vosdk/conn/resolver_chain.h"

namespace vosdk::conn {
namespace {

using quorix::Quote;
using quorix::Result;

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const size_t start = s.find_first_not_of(kSpace);
  if (start == std::string_view::npos) return {};
  const size_t end = s.find_last_not_of(kSpace);
  return s.substr(start, end - start + 1);
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

// Why `port` is no port to dial, or empty: a port is 1-65535 in decimal digits. gRPC would
// read "-1" as 65535 and "abc" or "" as 0, and dial those.
std::string_view PortFault(std::string_view port) {
  // A placeholder ("{port}") is filled in before the address is dialled.
  if (port.find('{') != std::string_view::npos) return {};
  if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) {
    return "is not a decimal number";
  }
  const std::string_view digits = port.substr(std::min(port.find_first_not_of('0'), port.size()));
  if (digits.empty() || digits.size() > 5 || std::stoi(std::string(digits)) > 65535) {
    return "is out of range 1-65535";
  }
  return {};
}

Result<Override> ParseEntry(std::string_view entry) {
  const std::vector<std::string_view> sides = Split(entry, '=');
  if (sides.size() < 2) {
    return quorix::Fail(fmt::format("missing {} in {}", Quote("="), Quote(entry)));
  }
  if (sides.size() > 2) {
    return quorix::Fail(fmt::format("unexpected second {} in {}", Quote("="), Quote(entry)));
  }
  Override o;
  o.service_id = std::string(Trim(sides[0]));
  const std::vector<std::string_view> target = Split(sides[1], ';');
  o.address = std::string(Trim(target[0]));
  for (size_t i = 1; i < target.size(); ++i) {
    const std::string_view option = Trim(target[i]);
    if (option.empty()) continue;
    if (option == "insecure") {
      o.insecure = true;
    } else if (option == "no-tls-verify") {
      o.no_tls_verify = true;
    } else {
      return quorix::Fail(fmt::format("unknown option {}", Quote(option)));
    }
  }
  if (const std::optional<std::string_view> port = PortOf(o.address)) {
    if (const std::string_view fault = PortFault(*port); !fault.empty()) {
      return quorix::Fail(fmt::format("port {} {} in {}", Quote(*port), fault, Quote(entry)));
    }
  }
  if (o.insecure && o.no_tls_verify) {
    return quorix::Fail(fmt::format("options {} and {} are mutually exclusive in {}",
                                    Quote("insecure"), Quote("no-tls-verify"), Quote(entry)));
  }
  return o;
}

}  // namespace

Result<std::vector<Override>> ParseOverrides(std::string_view text) {
  std::vector<Override> out;
  for (std::string_view raw : Split(text, ',')) {
    const std::string_view entry = Trim(raw);
    if (entry.empty()) continue;
    Result<Override> o = ParseEntry(entry);
    if (!o) return quorix::Fail(std::move(o.error()));
    out.push_back(std::move(*o));
  }
  return out;
}

Result<ResolverAndDialOptions> ParseResolverAndDialOptions(std::string_view text) {
  Result<std::vector<Override>> overrides = ParseOverrides(text);
  if (!overrides) return quorix::Fail(std::move(overrides.error()));
  std::vector<std::shared_ptr<const Resolver>> resolvers;
  std::map<Address, TransportCredentials> transports;
  for (const Override& o : *overrides) {
    resolvers.push_back(NewBasicResolver(o.service_id, o.address));
    if (o.insecure) {
      transports[o.address] = PlaintextTransport();
    } else if (o.no_tls_verify) {
      transports[o.address] = NoVerifyTlsTransport();
    }
  }
  ResolverAndDialOptions out;
  if (resolvers.size() == 1) {
    out.resolver = std::move(resolvers.front());
  } else {
    out.resolver = NewResolversChain(std::move(resolvers));
  }
  for (auto& [address, creds] : transports) {
    out.dial_options.push_back(
        WithAddressDialOptions(address, {WithTransportCredentials(std::move(creds))}));
  }
  return out;
}

}  // namespace vosdk::conn
