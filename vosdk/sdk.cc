#include "vosdk/sdk.h"

#include <cxxabi.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <typeinfo>

#include "vosdk/auth/authenticator.h"
#include "vosdk/auth/interceptor.h"
#include "vosdk/conn/idempotency.h"
#include "vosdk/conn/resolver_chain.h"
#include "vosdk/conn/resolver_layers.h"
#include "vosdk/conn/timeout.h"
#include "vosdk/defaults.h"
#include "vosdk/keepalive.h"
#include "vosdk/serviceerror/retriable.h"
#include "vosdk/serviceerror/service_error.h"
#include "vosdk/settings.h"
#include "vosdk/token_exchange_client.h"
#include "vosdk/user_agent.h"

namespace vosdk {
namespace {

using quorix::Error;
using quorix::Result;
using quorix::Status;
using quorix::log::Logger;
namespace reader = config::reader;

std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

std::chrono::milliseconds Millis(std::chrono::nanoseconds d) {
  // gRPC takes keepalive settings as int milliseconds.
  constexpr auto kMax = std::chrono::milliseconds(std::numeric_limits<int>::max());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d);
  return ms > kMax ? kMax : ms;
}

// Lets the configuration reader ask for a token-exchange client once the SDK exists.
struct DeferredSDK {
  std::mutex mu;
  std::weak_ptr<SDK> sdk;
};

}  // namespace

std::string EnsurePort(std::string_view domain) {
  if (domain.find(':') != std::string_view::npos) return std::string(domain);
  return std::string(domain) + ":443";
}

SDK::~SDK() { (void)Close(); }

Status SDK::Init(const conn::CallContext& ctx) {
  auto [init_ctx, cancel] = ctx.WithCancel();
  for (const InitHook& hook : inits_) {
    if (Status s = hook(init_ctx, *this); !s) return s;
  }
  inits_.clear();
  return quorix::Ok();
}

Status SDK::Close() {
  if (closed_.exchange(true)) return quorix::Ok();
  std::vector<Error> failures;
  for (const auto& close : closes_) {
    if (Status s = close(); !s) failures.push_back(s.error());
  }
  cancel_();
  if (failures.empty()) return quorix::Ok();
  return quorix::Fail(Error::Join(std::move(failures)));
}

Result<auth::BearerToken> SDK::BearerToken(const conn::CallContext& ctx) const {
  if (!tokener_) return quorix::Fail("tokener not initialized");
  return tokener_->BearerToken(ctx);
}

Result<conn::Address> SDK::Resolve(const conn::CallContext& ctx, const conn::ServiceID& id) {
  return resolver_->Resolve(ctx, id);
}

Result<std::shared_ptr<conn::Connection>> SDK::Dial(const conn::CallContext& ctx,
                                                    const conn::Address& address) {
  return dialer_->Dial(ctx, address);
}

Result<std::shared_ptr<SDK>> New(const conn::CallContext& ctx, const std::vector<Option>& options) {
  // 1-2: defaults, then the options in order.
  internal::Settings s;
  for (const Option& o : options) {
    if (Status st = o.ApplyTo(s); !st) return quorix::Fail(st.error());
  }

  // 3: keepalive from the environment.
  std::optional<KeepaliveSettings> keepalive;
  if (!s.without_keepalive) {
    Result<KeepaliveSettings> k = KeepaliveFromEnv();
    if (!k) return quorix::Fail(std::move(k.error()));
    if (k->enabled()) keepalive = *k;
  }

  // 5-6: logger and user agent.
  const Logger logger = s.logger;
  const std::string user_agent = UserAgent(s.user_agent_prefix);
  if (s.user_agent_prefix.empty()) {
    logger.Warn("vosdk.WithUserAgentPrefix will become mandatory in a future release");
  }

  // 7: the configuration reader.
  auto deferred = std::make_shared<DeferredSDK>();
  std::optional<std::string> domain = s.domain;
  std::shared_ptr<const Credentials> credentials = s.credentials;
  if (s.reader) {
    logger.Debug("SDK is initialized with config reader");
    std::vector<std::shared_ptr<const reader::Option>> reader_options = {
        reader::WithAuthOptions(s.auth_options),
        reader::WithDeferredClientFunc(
            [deferred]() -> Result<std::shared_ptr<auth::TokenExchangeServiceClient>> {
              std::shared_ptr<SDK> sdk;
              {
                std::lock_guard lock(deferred->mu);
                sdk = deferred->sdk.lock();
              }
              if (!sdk) return quorix::Fail("SDK is not initialized");
              return NewTokenExchangeClient(iface::WrapSDK(sdk));
            }),
    };
    if (s.logger_given) reader_options.push_back(reader::WithLogger(logger));
    s.reader->SetOptions(reader_options);
    if (Status st = s.reader->LoadIfNeeded(ctx); !st) {
      return quorix::Fail(Error::Wrap("load config", st.error()));
    }
    if (!domain) {
      std::string endpoint = s.reader->Endpoint();
      if (!endpoint.empty()) {
        logger.Debug("using endpoint from config reader", {{"endpoint", endpoint}});
        domain = std::move(endpoint);
      } else {
        logger.Warn(
            "missing profile's endpoint, using default",
            {{"endpoint", DefaultAPIEndpoint()}, {"profile", s.reader->CurrentProfileName()}});
        domain = std::string(DefaultAPIEndpoint());
      }
    }
    if (credentials) {
      logger.Debug(
          "credentials provided by options, ignoring credentials from config reader",
          {{"credentials", std::static_pointer_cast<const quorix::log::LogValuer>(credentials)}});
    } else {
      auto tokener = s.reader->GetCredentials(ctx);
      if (!tokener) return quorix::Fail(Error::Wrap("get credentials", tokener.error()));
      credentials = std::make_shared<TokenerCredentials>(std::move(*tokener));
    }
    if (s.parent_id.empty()) s.parent_id = s.reader->ParentID();
    if (s.tenant_id.empty()) s.tenant_id = s.reader->TenantID();
  }

  // 8-9: fallbacks and the address substitutions.
  if (!credentials) credentials = std::make_shared<NoCredentials>();
  if (!domain) domain = std::string(DefaultAPIEndpoint());
  std::map<std::string, std::string> substitutions = {{"{domain}", EnsurePort(*domain)}};
  for (const auto& [find, replace] : s.address_templates) substitutions[find] = replace;

  // 10: authenticators by selector name.
  std::map<std::string, std::shared_ptr<const Credentials>> entries;
  bool require_selector = false;
  if (const auto* one_of = dynamic_cast<const OneOfCredentials*>(credentials.get())) {
    if (one_of->by_name().empty()) return quorix::Fail("credentials map is empty");
    entries = one_of->by_name();
    require_selector = true;
  } else {
    entries["default"] = credentials;
  }
  auth::AuthenticatorMap auths;
  std::shared_ptr<auth::BearerTokener> sdk_tokener;
  bool any_authenticator = false;
  for (const auto& [name, c] : entries) {
    const Credentials* kind = c.get();
    if (!kind || dynamic_cast<const NoCredentials*>(kind)) {
      auths[name] = nullptr;
    } else if (dynamic_cast<const OneOfCredentials*>(kind)) {
      return quorix::Fail("one of credentials can not be nested");
    } else if (const auto* a = dynamic_cast<const AuthenticatorCredentials*>(kind)) {
      auths[name] = a->authenticator();
    } else if (const auto* t = dynamic_cast<const TokenerCredentials*>(kind)) {
      std::shared_ptr<auth::BearerTokener> tokener = t->tokener();
      if (s.reader) {
        auto impersonated = s.reader->AddImpersonationIfSet(ctx, tokener);
        if (!impersonated) {
          return quorix::Fail(Error::Wrap("impersonate token", impersonated.error()));
        }
        tokener = std::move(*impersonated);
      }
      auths[name] = std::make_shared<auth::AuthenticatorFromBearerTokener>(tokener);
      sdk_tokener = tokener;
    } else if (dynamic_cast<const PropagateCredentials*>(kind)) {
      auths[name] = std::make_shared<auth::PropagateAuthorizationHeader>();
    } else {
      return quorix::Fail("unknown credentials type: " + TypeName(typeid(*kind)));
    }
    if (auths[name]) any_authenticator = true;
  }

  // 12: dial options; their interceptor chains, in this order, are the chain of every call.
  using conn::WithChainUnaryInterceptor;
  conn::DialOptions dial = {
      WithChainUnaryInterceptor({conn::IdempotencyKeyInterceptor()}),
      conn::WithTransportCredentials(conn::TlsTransport()),
  };
  if (keepalive) {
    dial.push_back(conn::WithKeepalive(
        {Millis(keepalive->time), Millis(keepalive->timeout), keepalive->permit_without_stream}));
  }
  dial.insert(dial.end(), s.dial.begin(), s.dial.end());
  dial.push_back(conn::WithUserAgent(user_agent));
  dial.push_back(WithChainUnaryInterceptor({conn::UnaryClientTimeoutInterceptor(s.auth_timeout)}));
  if (any_authenticator) {
    dial.push_back(
        WithChainUnaryInterceptor({auth::UnaryClientInterceptor(logger, auths, require_selector)}));
  }
  dial.push_back(WithChainUnaryInterceptor({conn::UnaryClientTimeoutInterceptor(s.timeout)}));
  conn::RetryOptions retry = {conn::RetryMax(3),
                              conn::RetryPerAttemptTimeout(std::chrono::seconds(20)),
                              serviceerror::WithServiceRetry()};
  retry.insert(retry.end(), s.retry.begin(), s.retry.end());
  dial.push_back(WithChainUnaryInterceptor({conn::UnaryClientRetryInterceptor(std::move(retry))}));
  dial.push_back(WithChainUnaryInterceptor(
      {UnaryLoggingInterceptor(logger, s.logging), serviceerror::UnaryClientInterceptor()}));

  // 13-14: the pool and the SDK's own context.
  std::shared_ptr<conn::Dialer> dialer = conn::NewDialer(logger, s.proxy, std::move(dial));
  auto [sdk_ctx, cancel] = ctx.WithoutCancel().WithCancel();

  // 15: parent and tenant IDs off.
  if (s.no_parent_id) {
    logger.Debug("parent and tenant ID are disabled by options");
    s.parent_id.clear();
    s.tenant_id.clear();
  }

  // 16: resolvers, outermost first: context, cache, placeholders, overrides + convention.
  std::vector<std::shared_ptr<const conn::Resolver>> members = s.resolvers;
  members.push_back(std::make_shared<conn::ConventionResolver>());
  std::shared_ptr<const conn::Resolver> resolver =
      conn::NewLoggingResolver(logger, conn::NewResolversChain(std::move(members)));
  resolver =
      std::make_shared<conn::TemplateExpander>(std::move(resolver), std::move(substitutions));
  resolver = std::make_shared<conn::CachedResolver>(logger, std::move(resolver));
  resolver = std::make_shared<conn::ContextResolver>(logger, std::move(resolver));

  // 17: the SDK, now visible to the deferred token-exchange client.
  std::shared_ptr<SDK> sdk(new SDK());
  sdk->ctx_ = std::move(sdk_ctx);
  sdk->cancel_ = std::move(cancel);
  sdk->resolver_ = std::move(resolver);
  sdk->dialer_ = dialer;
  sdk->tokener_ = std::move(sdk_tokener);
  sdk->inits_ = std::move(s.inits);
  sdk->closes_ = {[dialer] { return dialer->Close(); }};
  sdk->parent_id_ = std::move(s.parent_id);
  sdk->tenant_id_ = std::move(s.tenant_id);
  sdk->logger_ = logger;
  {
    std::lock_guard lock(deferred->mu);
    deferred->sdk = sdk;
  }

  // 18: init, unless the caller does it.
  if (!s.explicit_init) {
    if (Status st = sdk->Init(ctx); !st) return quorix::Fail(st.error());
  }
  return sdk;
}

}  // namespace vosdk
