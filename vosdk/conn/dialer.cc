#include "vosdk/conn/dialer.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "vosdk/conn/dial_target.h"
#include "vosdk/conn/rpc_status.h"

namespace vosdk::conn {
namespace {

using quorix::Error;
using quorix::Result;
using quorix::Status;
using quorix::log::Logger;

// One opening of an address that concurrent first dials wait for.
struct Flight {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::optional<Result<std::shared_ptr<Connection>>> result;
};

class PoolDialer : public Dialer {
 public:
  PoolDialer(Logger logger, ProxyRule proxy, DialOptions options)
      : logger_(std::move(logger)), proxy_(std::move(proxy)), options_(std::move(options)) {}

  ~PoolDialer() override { (void)Close(); }

  Result<std::shared_ptr<Connection>> Dial(const CallContext& ctx,
                                           const Address& address) override {
    if (auto pooled = Lookup(address)) return *pooled;
    // Single flight: the first caller opens, the others wait for its result.
    std::shared_ptr<Flight> flight;
    bool leader = false;
    {
      std::lock_guard lock(flights_mu_);
      auto& slot = flights_[address];
      if (!slot) {
        slot = std::make_shared<Flight>();
        leader = true;
      }
      flight = slot;
    }
    if (!leader) {
      std::unique_lock lock(flight->mu);
      flight->cv.wait(lock, [&] { return flight->done; });
      return *flight->result;
    }
    // An opening that ended between our lookup and our flight has stored its connection
    // already (it stores before it lands).
    auto pooled = Lookup(address);
    Result<std::shared_ptr<Connection>> result = pooled ? *pooled : Open(ctx, address);
    {
      std::lock_guard lock(flights_mu_);
      flights_.erase(address);
    }
    {
      std::lock_guard lock(flight->mu);
      flight->result = result;
      flight->done = true;
    }
    flight->cv.notify_all();
    return result;
  }

  Status Close() override {
    std::unique_lock lock(mu_);
    if (closed_) return quorix::Ok();
    std::vector<Error> failures;
    for (auto& [address, connection] : connections_) {
      Logger log = logger_.With({{"address", address}});
      log.Debug("closing grpc connect");
      const auto start = std::chrono::steady_clock::now();
      Status closed = connection->Close();
      if (!closed) {
        // A connection that was closing already is no failure of ours.
        if (CodeOf(&closed.error()) == grpc::StatusCode::CANCELLED) continue;
        failures.push_back(Error::Wrap("close connection to " + address, closed.error()));
      }
      log.Debug("grpc connection closed", {{"elapsed", std::chrono::steady_clock::now() - start}});
    }
    closed_ = true;
    connections_.clear();
    lock.unlock();
    if (failures.empty()) return quorix::Ok();
    return quorix::Fail(Error::Join(std::move(failures)));
  }

 private:
  // The pooled connection of `address` or the closed error; nothing when the address has
  // to be opened.
  std::optional<Result<std::shared_ptr<Connection>>> Lookup(const Address& address) {
    std::shared_lock lock(mu_);
    if (closed_) return quorix::Fail(DialerClosedError());
    auto it = connections_.find(address);
    if (it != connections_.end()) return it->second;
    return std::nullopt;
  }

  Result<std::shared_ptr<Connection>> Open(const CallContext&, const Address& address) {
    Logger log = logger_.With({{"address", address}});
    log.Debug("connecting to grpc server");
    const auto start = std::chrono::steady_clock::now();
    DialSettings settings = ResolveDialSettings(address, options_);
    settings.transport = settings.transport.ForDial();
    // Without usable credentials gRPC makes no secure channel, and its calls fail without
    // saying why.
    if (settings.transport.unusable) return quorix::Fail(*settings.transport.unusable);
    // The program's one proxy rule, not gRPC's own reading of the variables.
    if (const std::optional<HostPort> at = ServerHostPort(address)) {
      Result<std::optional<Proxy>> proxy = proxy_.For("https", at->host, at->port);
      if (!proxy) return quorix::Fail(std::move(proxy.error()));
      settings.proxy = std::move(*proxy);
      settings.server = HostPortText(*at);
      if (settings.proxy) log.Debug("through proxy", {{"proxy", settings.proxy->shown}});
    }
    if (settings.transport.security == TransportSecurity::kTlsNoVerify) {
      std::string text = "Warning: TLS certificate verification is off for " + address;
      if (settings.warn) {
        settings.warn(text);
      } else {
        std::fprintf(stderr, "%s\n", text.c_str());
      }
    }
    auto connection = std::make_shared<Connection>(address, std::move(settings));
    log.Debug("connected to grpc server", {{"elapsed", std::chrono::steady_clock::now() - start}});
    std::lock_guard lock(mu_);
    if (closed_) {
      (void)connection->Close();
      return quorix::Fail(DialerClosedError());
    }
    return connections_.emplace(address, connection).first->second;
  }

  const Logger logger_;
  const ProxyRule proxy_;
  const DialOptions options_;

  std::shared_mutex mu_;  // guards closed_ and connections_
  bool closed_ = false;
  std::unordered_map<Address, std::shared_ptr<Connection>> connections_;

  std::mutex flights_mu_;
  std::unordered_map<Address, std::shared_ptr<Flight>> flights_;
};

}  // namespace

const Error& DialerClosedError() {
  static const Error* err = new Error("dialer is closed");
  return *err;
}

std::shared_ptr<Dialer> NewDialer(Logger logger, ProxyRule proxy, DialOptions options) {
  return std::make_shared<PoolDialer>(std::move(logger), std::move(proxy), std::move(options));
}

}  // namespace vosdk::conn
