#include "vosdk/conn/connection.h"

#include <fmt/format.h>
#include <google/protobuf/message.h>
#include <grpcpp/channel.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/impl/rpc_method.h>
#include <grpcpp/support/channel_arguments.h>

#include <cstdio>
#include <thread>

#include "base/base64.h"
#include "base/text.h"
#include "proto/thread.h"
#include "vosdk/conn/blocking_call.h"
#include "vosdk/conn/dial_target.h"
#include "vosdk/conn/rpc_status.h"

namespace vosdk::conn {
namespace {

using quorix::Error;
using quorix::Status;

// The channel arguments of gRPC's CONNECT handshake (its http_connect_handshaker), which
// its public headers do not name: the server asked for, and the header lines of the request.
constexpr char kHttpConnectServer[] = "grpc.http_connect_server";
constexpr char kHttpConnectHeaders[] = "grpc.http_connect_headers";

std::shared_ptr<grpc::Channel> MakeChannel(const Address& address, const DialSettings& s) {
  grpc::ChannelArguments args;
  // Retrying belongs to the interceptor chain, which counts and logs attempts itself.
  args.SetInt(GRPC_ARG_ENABLE_RETRIES, 0);
  // gRPC puts its own tokens after the prefix: "<ours> grpc-c++/… grpc-c/… (…)".
  if (!s.user_agent.empty()) args.SetUserAgentPrefix(s.user_agent);
  if (s.keepalive) {
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, static_cast<int>(s.keepalive->time.count()));
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, static_cast<int>(s.keepalive->timeout.count()));
    args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, s.keepalive->permit_without_stream);
    // Keepalive pings must go out on an idle connection too.
    args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
  }
  for (const auto& [name, value] : s.channel_args) {
    if (const int* i = std::get_if<int>(&value)) {
      args.SetInt(name, *i);
    } else {
      args.SetString(name, std::get<std::string>(value));
    }
  }
  // The proxy is the program's to decide (proxy.h): gRPC's own reading of the variables
  // would follow other ones. Through a proxy gRPC dials the proxy and asks it, by CONNECT,
  // for the server, whose name the TLS handshake and the calls keep.
  args.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
  std::string target = DialTarget(address);
  if (s.proxy) {
    args.SetString(GRPC_ARG_DEFAULT_AUTHORITY, s.server);
    args.SetString(kHttpConnectServer, s.server);
    if (s.proxy->HasCredentials()) {
      args.SetString(kHttpConnectHeaders, "Proxy-Authorization:Basic " +
                                              quorix::Base64Encode(s.proxy->BasicCredentials()));
    }
    target = "dns:///" + s.proxy->HostPort();
  }
  // A channel starts gRPC's threads where no credentials object did yet.
  quorix::proto::PrepareForThreads();
  return grpc::CreateCustomChannel(target, s.transport.creds, args);
}

}  // namespace

// The end of the chain: one attempt over the channel.
class Connection::Transport : public UnaryInvoker {
 public:
  Transport(const Address& address, const DialSettings& settings)
      : address_(address),
        security_(settings.transport.security),
        warn_(settings.warn),
        proxy_(settings.proxy ? fmt::format("proxy {} (from {})", settings.proxy->shown,
                                            settings.proxy->variable)
                              : ""),
        channel_(MakeChannel(address, settings)) {}

  Status Invoke(const CallContext& ctx, const UnaryCall& call,
                const CallOptions& options) const override {
    std::shared_ptr<grpc::Channel> channel = this->channel();
    if (!channel) {
      return quorix::Fail(
          StatusError(grpc::StatusCode::CANCELLED, "the client connection is closing"));
    }
    if (auto err = ctx.Err(); !err) return quorix::Fail(ContextError(err.error()));
    const grpc::internal::RpcMethod& method = Method(channel, call.method);

    // The queue outlives the call made on it.
    const QueuePool::Lease queue = queues_.Borrow();
    std::optional<std::chrono::nanoseconds> time_left;
    if (auto deadline = ctx.Deadline()) {
      // Deadlines beyond ten years are as good as none.
      const auto left = *deadline - CallContext::Clock::now();
      if (left < std::chrono::hours(24 * 365 * 10)) time_left = left;
    }
    BlockingUnaryCall attempt(*channel, method, queue, time_left);
    // A header gRPC cannot send would fail the call inside gRPC; it fails here instead,
    // before it is made, with its name. The value may be a token and is not shown.
    struct Headers {
      BlockingUnaryCall* attempt = nullptr;
      bool has_token = false;
      std::string_view fault;
      std::string fault_key;
    } headers;
    headers.attempt = &attempt;
    ctx.ForEachOutgoing([&headers](std::string_view key, std::string_view value) {
      if (!headers.fault.empty()) return;
      headers.fault = HeaderFault(key, value);
      if (!headers.fault.empty()) {
        headers.fault_key = key;
        return;
      }
      // The context's nodes hold the bytes until the call has ended.
      headers.attempt->AddHeader(key, value);
      if (key == "authorization") headers.has_token = true;
    });
    if (!headers.fault.empty()) {
      return quorix::Fail(Error(
          fmt::format("request header {}: {}", quorix::Quote(headers.fault_key), headers.fault)));
    }
    if (headers.has_token && security_ == TransportSecurity::kPlaintext) WarnPlaintextToken();

    grpc::Status status;
    {
      CallContext::Registration reg = ctx.OnCancel([&attempt] { attempt.Cancel(); });
      status = attempt.Run(*call.request, call.response);
    }
    // A holder keeps the metadata of the latest attempt only: layers above the retry
    // and re-authentication layers must see what the call's last attempt received.
    if (call.header) {
      call.header->metadata = Metadata();
      attempt.CopyHeader(call.header->metadata);
      ++call.header->writes;
    }
    for (const auto& opt : options) {
      if (const auto* h = dynamic_cast<const HeaderCapture*>(opt.get())) {
        h->holder() = Metadata();
        attempt.CopyHeader(h->holder());
      } else if (const auto* t = dynamic_cast<const TrailerCapture*>(opt.get())) {
        t->holder() = Metadata();
        attempt.CopyTrailer(t->holder());
      }
    }
    if (status.ok()) return quorix::Ok();
    // A connection that cannot be made through a proxy names the proxy: it may be the one
    // that cannot be reached, or that refused the tunnel.
    // A deadline met while the channel is not ready is the proxy's silence, not the
    // server's.
    if (!proxy_.empty() &&
        ((status.error_code() == grpc::StatusCode::UNAVAILABLE &&
          (status.error_message().starts_with("failed to connect to all addresses") ||
           status.error_message().find("DNS resolution failed") != std::string::npos)) ||
         (status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED &&
          channel->GetState(false) != GRPC_CHANNEL_READY))) {
      status = grpc::Status(status.error_code(), proxy_ + ": " + status.error_message(),
                            status.error_details());
    }
    return quorix::Fail(AttemptError(ctx, status));
  }

  std::shared_ptr<grpc::Channel> channel() const {
    std::lock_guard lock(channel_mu_);
    return channel_;
  }

  // Drops the channel; false when it was dropped already.
  bool Close() {
    std::shared_ptr<grpc::Channel> old;
    {
      std::lock_guard lock(channel_mu_);
      if (!channel_) return false;
      old.swap(channel_);
    }
    // The registered methods stay: a call in flight may still be using one.
    return true;
  }

 private:
  struct MethodEntry {
    explicit MethodEntry(std::string_view path, const std::shared_ptr<grpc::Channel>& channel)
        : name(path), method(name.c_str(), grpc::internal::RpcMethod::NORMAL_RPC, channel) {}
    std::string name;
    grpc::internal::RpcMethod method;
  };

  // A method registered once with the channel, so calls skip the per-call path lookup.
  // Entries are never removed, so the one found last can be checked first without a lock:
  // a client mostly calls one method many times over.
  const grpc::internal::RpcMethod& Method(const std::shared_ptr<grpc::Channel>& channel,
                                          std::string_view path) const {
    if (const MethodEntry* last = last_method_.load(std::memory_order_acquire);
        last && last->name == path) {
      return last->method;
    }
    const MethodEntry* entry = nullptr;
    {
      std::shared_lock lock(methods_mu_);
      auto it = methods_.find(path);
      if (it != methods_.end()) entry = it->second.get();
    }
    if (!entry) {
      std::lock_guard lock(methods_mu_);
      auto it = methods_.find(path);
      if (it == methods_.end()) {
        auto made = std::make_unique<MethodEntry>(path, channel);
        std::string_view key = made->name;
        it = methods_.emplace(key, std::move(made)).first;
      }
      entry = it->second.get();
    }
    last_method_.store(entry, std::memory_order_release);
    return entry->method;
  }

  // The error of a call that did not reach the server because its context had ended.
  static Error ContextError(const Error& ctx_err) {
    const bool deadline = ctx_err.Is<ContextDeadlineExceededError>();
    return StatusError(deadline ? grpc::StatusCode::DEADLINE_EXCEEDED : grpc::StatusCode::CANCELLED,
                       ctx_err.Message(), {}, ctx_err);
  }

  static Error AttemptError(const CallContext& ctx, const grpc::Status& status) {
    // gRPC rounds deadlines to milliseconds; a deadline it reports a hair before ours is
    // still ours, so the context reads as ended to the layers above.
    if (status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED) {
      if (auto deadline = ctx.Deadline()) {
        auto left = *deadline - CallContext::Clock::now();
        if (left > CallContext::Clock::duration::zero() && left < std::chrono::milliseconds(5)) {
          std::this_thread::sleep_until(*deadline);
        }
      }
    }
    if (auto err = ctx.Err(); !err) {
      return StatusError(status.error_code(), status.error_message(), status.error_details(),
                         err.error());
    }
    return FromGrpcStatus(status);
  }

  void WarnPlaintextToken() const {
    if (warned_plaintext_.exchange(true)) return;
    std::string text = "Warning: a bearer token is sent without TLS to " + address_;
    if (warn_) {
      warn_(text);
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
  }

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  const Address address_;
  const TransportSecurity security_;
  const WarningSink warn_;
  const std::string proxy_;  // "proxy <url> (from <variable>)", or empty when direct
  mutable QueuePool queues_;
  mutable std::mutex channel_mu_;
  std::shared_ptr<grpc::Channel> channel_;
  mutable std::shared_mutex methods_mu_;
  mutable std::unordered_map<std::string_view, std::unique_ptr<MethodEntry>, Hash, std::equal_to<>>
      methods_;
  mutable std::atomic<const MethodEntry*> last_method_{nullptr};
  mutable std::atomic<bool> warned_plaintext_{false};
};

Connection::Connection(Address address, DialSettings settings)
    : address_(std::move(address)),
      security_(settings.transport.security),
      chain_(std::move(settings.unary)),
      transport_(std::make_unique<Transport>(address_, settings)) {}

Connection::~Connection() = default;

Status Connection::Invoke(const CallContext& ctx, std::string_view method,
                          const google::protobuf::Message& request,
                          google::protobuf::Message* response, const CallOptions& options) const {
  AttemptHeader header;
  return InvokeChain(chain_, *transport_, ctx, UnaryCall{method, &request, response, &header},
                     options);
}

std::shared_ptr<grpc::Channel> Connection::channel() const { return transport_->channel(); }

Status Connection::Close() {
  if (!transport_->Close()) {
    return quorix::Fail(
        StatusError(grpc::StatusCode::CANCELLED, "the client connection is closing"));
  }
  return quorix::Ok();
}

}  // namespace vosdk::conn
