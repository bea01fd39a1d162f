// Dial options: how the pool builds the connection of an address.
//
// A dial option changes the DialSettings of a connection when the pool applies it; the
// options of a pool are applied in order, so a later transport option replaces an earlier
// one and interceptor chains accumulate in the order given (the order of the chain,
// outermost first). Options bound to one address (WithAddressDialOptions) are applied after
// all the others, and only to connections of that address.
//
//   DialOptions opts = {WithTransportCredentials(TlsTransport()),
//                       WithUserAgent("my-tool/1.0"),
//                       WithChainUnaryInterceptor({retry, logging})};
#ifndef QUORIX_VOSDK_CONN_DIAL_OPTION_H_
#define QUORIX_VOSDK_CONN_DIAL_OPTION_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vosdk/conn/address.h"
#include "vosdk/conn/interceptor.h"
#include "vosdk/conn/proxy.h"
#include "vosdk/conn/transport_credentials.h"

namespace vosdk::conn {

/// Client keepalive: a ping after `time` without activity, the connection dropped when the
/// answer takes longer than `timeout`; pings also while no call is open when
/// `permit_without_stream`.
struct KeepaliveParams {
  std::chrono::milliseconds time;
  std::chrono::milliseconds timeout;
  bool permit_without_stream = true;
};

/// Receives the text of a security warning (TLS verification off, a token in plaintext).
using WarningSink = std::function<void(std::string_view)>;

/// What a connection is built from.
struct DialSettings {
  /// TLS with default roots unless an option says otherwise.
  TransportCredentials transport = TlsTransport();
  std::optional<KeepaliveParams> keepalive;
  /// Put ahead of the gRPC library's own user-agent token.
  std::string user_agent;
  /// The interceptors of every call, outermost first.
  UnaryChain unary;
  /// Further gRPC channel arguments, in order.
  std::vector<std::pair<std::string, std::variant<int, std::string>>> channel_args;
  /// Where security warnings go; standard error when unset.
  WarningSink warn;
  /// The proxy the connection goes through (proxy.h), decided when it is dialled; none:
  /// direct.
  std::optional<Proxy> proxy;
  /// The server's "host:port" the proxy is asked for, when there is a proxy.
  std::string server;
};

/// The base of every dial option kind.
class DialOption {
 public:
  virtual ~DialOption() = default;
  /// Changes `settings` for a connection.
  virtual void Apply(DialSettings& settings) const = 0;
};

/// Dial options in the order given.
using DialOptions = std::vector<std::shared_ptr<const DialOption>>;

/// Replaces the transport credentials.
std::shared_ptr<const DialOption> WithTransportCredentials(TransportCredentials creds);
/// Sets client keepalive.
std::shared_ptr<const DialOption> WithKeepalive(KeepaliveParams params);
/// Sets the user agent put ahead of the gRPC library's token.
std::shared_ptr<const DialOption> WithUserAgent(std::string user_agent);
/// Appends interceptors after those added so far.
std::shared_ptr<const DialOption> WithChainUnaryInterceptor(UnaryChain interceptors);
/// Limits the size of a received message (bytes).
std::shared_ptr<const DialOption> WithMaxReceiveMessageSize(int bytes);
/// Sets a gRPC channel argument.
std::shared_ptr<const DialOption> WithChannelArg(std::string name,
                                                 std::variant<int, std::string> value);
/// Sends security warnings to `sink` instead of standard error.
std::shared_ptr<const DialOption> WithSecurityWarnings(WarningSink sink);

/// Options that apply only to the connections of one address. On its own it changes
/// nothing; the pool looks for it and applies its options after all general ones.
class AddressDialOption : public DialOption {
 public:
  AddressDialOption(Address address, DialOptions options)
      : address_(std::move(address)), options_(std::move(options)) {}
  void Apply(DialSettings&) const override {}
  /// The address the options are for.
  const Address& address() const { return address_; }
  /// The options for that address.
  const DialOptions& options() const { return options_; }

 private:
  Address address_;
  DialOptions options_;
};

/// An AddressDialOption for `address`.
std::shared_ptr<const DialOption> WithAddressDialOptions(Address address, DialOptions options);

/// The settings for a connection to `address`: `options` in order, then the options of
/// every AddressDialOption for that address, in list order.
DialSettings ResolveDialSettings(const Address& address, const DialOptions& options);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_DIAL_OPTION_H_
