#include "vosdk/auth/capabilities.h"

namespace vosdk::auth {
namespace {

inline constexpr conn::ContextKey<int> kTokenAcquireAttemptKey;

BearerTokener* Next(const BearerTokener* tokener) {
  const auto* wrapper = dynamic_cast<const Wrapper*>(tokener);
  return wrapper ? wrapper->Unwrap().get() : nullptr;
}

}  // namespace

std::optional<std::string> TypeOfTokener(const BearerTokener* tokener) {
  for (const BearerTokener* t = tokener; t != nullptr; t = Next(t)) {
    if (const auto* typed = dynamic_cast<const TypedTokener*>(t)) return typed->Type();
  }
  return std::nullopt;
}

std::string KindOf(const BearerTokener* tokener) {
  return TypeOfTokener(tokener).value_or("custom");
}

std::pair<quorix::Status, bool> RunAsyncTokener(const conn::CallContext& ctx,
                                                BearerTokener* tokener) {
  for (BearerTokener* t = tokener; t != nullptr; t = Next(t)) {
    if (auto* runnable = dynamic_cast<Runnable*>(t)) return {runnable->Run(ctx), true};
  }
  return {quorix::Ok(), false};
}

void ApplyToTokenerOrWrapped(BearerTokener* tokener,
                             const std::function<bool(BearerTokener*)>& visit) {
  for (BearerTokener* t = tokener; t != nullptr; t = Next(t)) {
    if (visit(t)) return;
  }
}

std::optional<std::chrono::nanoseconds> ForwardAcquisitionBudget(const BearerTokener* tokener) {
  const auto* provider = dynamic_cast<const AcquisitionBudgetProvider*>(tokener);
  if (provider == nullptr) return std::nullopt;
  return provider->AcquisitionBudget();
}

void ApplyOption(const Option& option, BearerTokener* tokener) {
  if (const auto* logger = dynamic_cast<const LoggerOption*>(&option)) {
    ApplyToTokenerOrWrapped(tokener, [&](BearerTokener* t) {
      auto* setter = dynamic_cast<LoggerSetter*>(t);
      if (setter == nullptr) return false;
      setter->SetLogger(logger->logger());
      return true;
    });
    return;
  }
  if (const auto* own = dynamic_cast<const TokenerOption*>(&option)) own->Apply(tokener);
}

void ApplyOptions(const std::vector<std::shared_ptr<const Option>>& options,
                  BearerTokener* tokener) {
  for (const auto& option : options) {
    if (option) ApplyOption(*option, tokener);
  }
}

conn::CallContext ContextWithTokenAcquireAttempt(const conn::CallContext& ctx, int attempt) {
  return ctx.WithValue(kTokenAcquireAttemptKey, attempt);
}

int TokenAcquireAttempt(const conn::CallContext& ctx, int attempt) {
  if (attempt > 0) return attempt;
  if (const int* n = ctx.Value(kTokenAcquireAttemptKey); n != nullptr && *n > 0) return *n;
  return 1;
}

}  // namespace vosdk::auth
