// The token source of a user who signs in through the browser: every BearerToken is one
// complete sign-in (at most 600 s). It keeps no token; the credentials file cache above it
// does, and the in-process serialisation lets one sign-in run at a time.
#ifndef QUORIX_VOSDK_AUTH_FEDERATION_FEDERATION_TOKENER_H_
#define QUORIX_VOSDK_AUTH_FEDERATION_FEDERATION_TOKENER_H_

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/metrics.h"
#include "vosdk/conn/proxy.h"

namespace vosdk::auth::federation {

/// Kind "federation", named "federation/<endpoint>/<federation id>/<profile>".
class FederationTokener : public NamedTokener,
                          public TypedTokener,
                          public AcquisitionBudgetProvider,
                          public LoggerSetter,
                          public MetricsSetter,
                          public quorix::log::LogValuer {
 public:
  FederationTokener(std::string client_id, std::string federation_endpoint,
                    std::string federation_id, std::string profile_name);
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  /// OK always: nothing is held to invalidate.
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override;
  std::string Name() const override;
  std::string Type() const override { return "federation"; }
  std::optional<std::chrono::nanoseconds> AcquisitionBudget() const override {
    return auth_timeout_;
  }
  void SetLogger(quorix::log::Logger logger) override;
  void SetMetrics(std::shared_ptr<Metrics> metrics) override { metrics_.Store(std::move(metrics)); }
  /// Group: type "FederationTokener", client_id, federation_id, endpoint, profile.
  quorix::log::Value LogValue() const override;

  void set_writer(std::ostream* writer) { writer_ = writer; }
  void set_no_browser_open(bool no_browser) { no_browser_open_ = no_browser; }
  void set_auth_timeout(std::chrono::nanoseconds timeout) { auth_timeout_ = timeout; }
  void set_proxy_rule(conn::ProxyRule proxy) { proxy_ = std::move(proxy); }

 private:
  void UpdateLogger(quorix::log::Logger base);

  AtomicMetrics metrics_;
  quorix::log::Logger logger_;
  std::ostream* writer_ = nullptr;
  std::string client_id_;
  std::string federation_id_;
  std::string federation_endpoint_;
  std::string profile_name_;
  bool no_browser_open_ = false;
  // The token request's proxies: the SDK's environment until the SDK hands its rule on.
  conn::ProxyRule proxy_;
  std::chrono::nanoseconds auth_timeout_ = std::chrono::seconds(600);
  Clock now_ = SystemClock();
};

/// Sets where the sign-in's texts for the user go (the first FederationTokener of a chain).
std::shared_ptr<const Option> WithFederationWriter(std::ostream* writer);
/// The token request goes through the proxies of `proxy` (the SDK hands on its own).
std::shared_ptr<const Option> WithFederationProxyRule(conn::ProxyRule proxy);
/// The sign-in shows the link and opens no browser.
std::shared_ptr<const Option> WithFederationNoBrowserOpen();

/// The source with `options` applied in order.
std::shared_ptr<FederationTokener> NewFederationTokener(
    std::string client_id, std::string federation_endpoint, std::string federation_id,
    std::string profile_name, const std::vector<std::shared_ptr<const Option>>& options = {});

}  // namespace vosdk::auth::federation

#endif  // QUORIX_VOSDK_AUTH_FEDERATION_FEDERATION_TOKENER_H_
