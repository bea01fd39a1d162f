#include "vosdk/auth/federation/federation_tokener.h"

#include "vosdk/auth/federation/authorize.h"
#include "vosdk/auth/token.h"
#include "vosdk/auth/token_exchange.h"
#include "vosdk/http/client.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk::auth::federation {
namespace {

// Reaches the first FederationTokener of a chain.
class FederationOption : public TokenerOption {
 public:
  explicit FederationOption(std::function<void(FederationTokener&)> apply)
      : apply_(std::move(apply)) {}
  void Apply(BearerTokener* tokener) const override {
    ApplyToTokenerOrWrapped(tokener, [&](BearerTokener* t) {
      auto* f = dynamic_cast<FederationTokener*>(t);
      if (f == nullptr) return false;
      apply_(*f);
      return true;
    });
  }

 private:
  std::function<void(FederationTokener&)> apply_;
};

}  // namespace

FederationTokener::FederationTokener(std::string client_id, std::string federation_endpoint,
                                     std::string federation_id, std::string profile_name)
    : client_id_(std::move(client_id)),
      federation_id_(std::move(federation_id)),
      federation_endpoint_(std::move(federation_endpoint)),
      profile_name_(std::move(profile_name)),
      proxy_(processenv::Variables()) {}

quorix::Result<BearerToken> FederationTokener::BearerToken(const conn::CallContext& ctx) {
  auto [sign_in, cancel] = ctx.WithTimeout(auth_timeout_);
  const auto start_steady = std::chrono::steady_clock::now();
  const TimePoint start = now_();
  const std::shared_ptr<http::Client> client = http::NewClient(proxy_);
  quorix::Result<AuthorizeResult> result =
      Authorize(sign_in, *client, client_id_, federation_endpoint_, federation_id_, logger_,
                writer_, no_browser_open_);
  const auto elapsed = std::chrono::steady_clock::now() - start_steady;
  if (!result) {
    metrics_.TokenAcquireError(ctx, this, elapsed, 0);
    return quorix::Fail(quorix::Error::Wrap("authorize", result.error()));
  }
  ::vosdk::auth::BearerToken token{result->access_token, ExpiryAfter(start, result->expires_in)};
  if (quorix::Status sendable = CheckIssuedToken(token); !sendable) {
    metrics_.TokenAcquireError(ctx, this, elapsed, 0);
    return quorix::Fail(quorix::Error::Wrap("authorize", sendable.error()));
  }
  const TimePoint finish = now_();
  metrics_.TokenAcquireSuccess(ctx, this, elapsed, 0, token, finish);
  logger_.Debug("federation token received", {{"token", TokenString(token)},
                                              {"start_time", start},
                                              {"finish_time", finish},
                                              {"acquisition_duration", elapsed},
                                              {"expires_at", token.expires_at}});
  return token;
}

quorix::Status FederationTokener::HandleError(const conn::CallContext&,
                                              const ::vosdk::auth::BearerToken&,
                                              const quorix::Error&) {
  return quorix::Ok();
}

std::string FederationTokener::Name() const {
  return "federation/" + federation_endpoint_ + "/" + federation_id_ + "/" + profile_name_;
}

void FederationTokener::UpdateLogger(quorix::log::Logger base) {
  logger_ = base.With({{"name", "federation_token"},
                       {"federation_endpoint", federation_endpoint_},
                       {"federation_id", federation_id_},
                       {"profile_name", profile_name_},
                       {"client_id", client_id_},
                       {"no_browser_open", no_browser_open_}});
}

void FederationTokener::SetLogger(quorix::log::Logger logger) { UpdateLogger(std::move(logger)); }

quorix::log::Value FederationTokener::LogValue() const {
  return quorix::log::Value::Group{{"type", "FederationTokener"},
                                   {"client_id", client_id_},
                                   {"federation_id", federation_id_},
                                   {"endpoint", federation_endpoint_},
                                   {"profile", profile_name_}};
}

std::shared_ptr<const Option> WithFederationWriter(std::ostream* writer) {
  return std::make_shared<FederationOption>(
      [writer](FederationTokener& f) { f.set_writer(writer); });
}

std::shared_ptr<const Option> WithFederationProxyRule(conn::ProxyRule proxy) {
  return std::make_shared<FederationOption>(
      [proxy = std::move(proxy)](FederationTokener& f) { f.set_proxy_rule(proxy); });
}

std::shared_ptr<const Option> WithFederationNoBrowserOpen() {
  return std::make_shared<FederationOption>(
      [](FederationTokener& f) { f.set_no_browser_open(true); });
}

std::shared_ptr<FederationTokener> NewFederationTokener(
    std::string client_id, std::string federation_endpoint, std::string federation_id,
    std::string profile_name, const std::vector<std::shared_ptr<const Option>>& options) {
  auto source =
      std::make_shared<FederationTokener>(std::move(client_id), std::move(federation_endpoint),
                                          std::move(federation_id), std::move(profile_name));
  quorix::log::Logger base;
  bool logger_given = false;
  for (const auto& option : options) {
    if (!option) continue;
    if (const auto* l = dynamic_cast<const LoggerOption*>(option.get())) {
      base = l->logger();
      logger_given = true;
    } else {
      ApplyOption(*option, source.get());
    }
  }
  (void)logger_given;
  source->SetLogger(base);
  return source;
}

}  // namespace vosdk::auth::federation
