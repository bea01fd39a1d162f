// A name (and a kind) around a source, for the credentials cache file.
//
//   auto named = NewTypedNameWrapper("service-account/sa-1/key-1", "service-account", exchange);
//   named->Name();   // "service-account/sa-1/key-1", the cache entry's key
#ifndef QUORIX_VOSDK_AUTH_NAME_WRAPPER_H_
#define QUORIX_VOSDK_AUTH_NAME_WRAPPER_H_

#include <memory>
#include <string>

#include "base/log.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/metrics.h"

namespace vosdk::auth {

/// Gives a source a name and, optionally, a kind; every call passes to it unchanged.
class NameWrapper : public NamedTokener,
                    public Wrapper,
                    public TypedTokener,
                    public MetricsSetter,
                    public AcquisitionBudgetProvider,
                    public Stringer,
                    public quorix::log::LogValuer {
 public:
  NameWrapper(std::string name, std::string type, std::shared_ptr<BearerTokener> tokener)
      : name_(std::move(name)), type_(std::move(type)), tokener_(std::move(tokener)) {}

  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override {
    return tokener_->BearerToken(ctx);
  }
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override {
    return tokener_->HandleError(ctx, token, err);
  }
  /// The name.
  std::string Name() const override { return name_; }
  std::shared_ptr<BearerTokener> Unwrap() const override { return tokener_; }
  /// The kind given; else the wrapped chain's kind; else "custom".
  std::string Type() const override;
  /// Hands the sink to the wrapped source; keeps none itself.
  void SetMetrics(std::shared_ptr<Metrics> metrics) override {
    PassMetrics(tokener_.get(), metrics);
  }
  std::optional<std::chrono::nanoseconds> AcquisitionBudget() const override {
    return ForwardAcquisitionBudget(tokener_.get());
  }
  /// `NameWrapper(name="…", type="…", tokener=<text>)`.
  std::string String() const override;
  /// Group: type = "NameWrapper", name, tokener_type, tokener.
  quorix::log::Value LogValue() const override;

 private:
  std::string name_;
  std::string type_;
  std::shared_ptr<BearerTokener> tokener_;
};

/// A NameWrapper with a name and no kind of its own.
std::shared_ptr<NameWrapper> NewNameWrapper(std::string name,
                                            std::shared_ptr<BearerTokener> tokener);
/// A NameWrapper with a name and a kind.
std::shared_ptr<NameWrapper> NewTypedNameWrapper(std::string name, std::string type,
                                                 std::shared_ptr<BearerTokener> tokener);

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_NAME_WRAPPER_H_
