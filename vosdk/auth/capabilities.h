// What a token source may offer besides BearerTokener, and the walks over a chain.
//
// Sources are composed by wrapping: a wrapper holds one inner source and exposes it with
// Unwrap, so a chain reads outermost first, for example
//
//   InAppSyncTokener -> RenewableFileCachedTokener -> (sign-in source)
//
// Each capability is a small interface found on a source at run time (dynamic_cast).
// The walks start at a source, test it, and go on through Unwrap until the test settles:
//
//   TypeOfTokener       the first source with a Type
//   RunAsyncTokener     runs the first Runnable source
//   ApplyToTokenerOrWrapped  the first source the visit accepts (behind every option)
#ifndef QUORIX_VOSDK_AUTH_CAPABILITIES_H_
#define QUORIX_VOSDK_AUTH_CAPABILITIES_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::auth {

class Metrics;

/// A source with a stable name, the key of its entry in the credentials cache file.
class NamedTokener : public BearerTokener {
 public:
  /// The name.
  virtual std::string Name() const = 0;
};

/// A source that wraps another.
class Wrapper {
 public:
  virtual ~Wrapper() = default;
  /// The wrapped source.
  virtual std::shared_ptr<BearerTokener> Unwrap() const = 0;
};

/// A source with a kind label (metrics, logs).
class TypedTokener {
 public:
  virtual ~TypedTokener() = default;
  /// The kind label ("static", "file", "imds", ...).
  virtual std::string Type() const = 0;
};

/// A source whose logger can be replaced.
class LoggerSetter {
 public:
  virtual ~LoggerSetter() = default;
  /// Replaces the logger (a default Logger discards).
  virtual void SetLogger(quorix::log::Logger logger) = 0;
};

/// A source whose metrics sink can be replaced.
class MetricsSetter {
 public:
  virtual ~MetricsSetter() = default;
  /// Replaces the sink (null: the sink that discards).
  virtual void SetMetrics(std::shared_ptr<Metrics> metrics) = 0;
};

/// A source with background work.
class Runnable {
 public:
  virtual ~Runnable() = default;
  /// Runs until `ctx` ends (then returns its error) or the work fails.
  virtual quorix::Status Run(const conn::CallContext& ctx) = 0;
};

/// A source that bounds one token acquisition.
class AcquisitionBudgetProvider {
 public:
  virtual ~AcquisitionBudgetProvider() = default;
  /// The longest time one acquisition may take; none when the source has no bound.
  virtual std::optional<std::chrono::nanoseconds> AcquisitionBudget() const = 0;
};

/// A value with a text form for logs and messages (never showing secrets).
class Stringer {
 public:
  virtual ~Stringer() = default;
  /// The text form.
  virtual std::string String() const = 0;
};

/// The kind label of the chain: the Type of the first typed source along Unwrap; none
/// when no source of the chain has one.
std::optional<std::string> TypeOfTokener(const BearerTokener* tokener);

/// TypeOfTokener, or "custom" when the chain has no kind.
std::string KindOf(const BearerTokener* tokener);

/// Runs the first Runnable source of the chain on the calling thread: (its result, true);
/// (OK, false) at once when the chain has none.
std::pair<quorix::Status, bool> RunAsyncTokener(const conn::CallContext& ctx,
                                                BearerTokener* tokener);

/// Visits the chain from `tokener` inwards until `visit` returns true.
void ApplyToTokenerOrWrapped(BearerTokener* tokener,
                             const std::function<bool(BearerTokener*)>& visit);

/// The AcquisitionBudget of `tokener` itself when it offers one (no unwrapping).
std::optional<std::chrono::nanoseconds> ForwardAcquisitionBudget(const BearerTokener* tokener);

/// A token-source option that applies itself to a chain. LoggerOption is applied by
/// ApplyOption directly; further kinds derive from this class.
class TokenerOption : public Option {
 public:
  /// Applies the option to the chain whose outermost source is `tokener`.
  virtual void Apply(BearerTokener* tokener) const = 0;
};

/// Applies one option to the chain of `tokener`: a LoggerOption reaches the outermost
/// LoggerSetter, a TokenerOption applies itself; other kinds are skipped.
void ApplyOption(const Option& option, BearerTokener* tokener);

/// ApplyOption for each option, in order; null entries are skipped.
void ApplyOptions(const std::vector<std::shared_ptr<const Option>>& options,
                  BearerTokener* tokener);

/// The context with the number of the token acquisition attempt under way.
conn::CallContext ContextWithTokenAcquireAttempt(const conn::CallContext& ctx, int attempt);

/// The attempt number to record: `attempt` when above zero, else the context's when above
/// zero, else 1.
int TokenAcquireAttempt(const conn::CallContext& ctx, int attempt);

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_CAPABILITIES_H_
