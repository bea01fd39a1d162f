#include "vosdk/conn/dial_option.h"

#include <grpc/grpc.h>

namespace vosdk::conn {
namespace {

template <typename F>
class FuncDialOption : public DialOption {
 public:
  explicit FuncDialOption(F fn) : fn_(std::move(fn)) {}
  void Apply(DialSettings& settings) const override { fn_(settings); }

 private:
  F fn_;
};

template <typename F>
std::shared_ptr<const DialOption> Make(F fn) {
  return std::make_shared<const FuncDialOption<F>>(std::move(fn));
}

}  // namespace

std::shared_ptr<const DialOption> WithTransportCredentials(TransportCredentials creds) {
  return Make([creds = std::move(creds)](DialSettings& s) { s.transport = creds; });
}

std::shared_ptr<const DialOption> WithKeepalive(KeepaliveParams params) {
  return Make([params](DialSettings& s) { s.keepalive = params; });
}

std::shared_ptr<const DialOption> WithUserAgent(std::string user_agent) {
  return Make([ua = std::move(user_agent)](DialSettings& s) { s.user_agent = ua; });
}

std::shared_ptr<const DialOption> WithChainUnaryInterceptor(UnaryChain interceptors) {
  return Make([chain = std::move(interceptors)](DialSettings& s) {
    s.unary.insert(s.unary.end(), chain.begin(), chain.end());
  });
}

std::shared_ptr<const DialOption> WithMaxReceiveMessageSize(int bytes) {
  return WithChannelArg(GRPC_ARG_MAX_RECEIVE_MESSAGE_LENGTH, bytes);
}

std::shared_ptr<const DialOption> WithChannelArg(std::string name,
                                                 std::variant<int, std::string> value) {
  return Make([name = std::move(name), value = std::move(value)](DialSettings& s) {
    s.channel_args.emplace_back(name, value);
  });
}

std::shared_ptr<const DialOption> WithSecurityWarnings(WarningSink sink) {
  return Make([sink = std::move(sink)](DialSettings& s) { s.warn = sink; });
}

std::shared_ptr<const DialOption> WithAddressDialOptions(Address address, DialOptions options) {
  return std::make_shared<const AddressDialOption>(std::move(address), std::move(options));
}

DialSettings ResolveDialSettings(const Address& address, const DialOptions& options) {
  DialSettings settings;
  for (const auto& opt : options) opt->Apply(settings);
  for (const auto& opt : options) {
    const auto* per_address = dynamic_cast<const AddressDialOption*>(opt.get());
    if (!per_address || per_address->address() != address) continue;
    for (const auto& inner : per_address->options()) inner->Apply(settings);
  }
  return settings;
}

}  // namespace vosdk::conn
