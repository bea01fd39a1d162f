// Building a run's dependencies:
//
//  0. the variables whose texts reach calls are judged (base/text_fault.h): bad input;
//  1. members the base already has are kept, the global flags are the run's; the logger
//     is the base's, the run's own (a base without one logs nothing);
//  2. the configuration is loaded with --config, --profile and
//     --impersonate-service-account-id (a missing file is an error) and its reader becomes
//     the SDK's configuration, unless the base brought one;
//  3. unless the assistant asked to skip it or the base has one, the SDK is built: the
//     reader learns the sign-in client ID and writer; the transport is TLS (or plaintext
//     with --insecure, which also drops the override dial options); the CLI's two
//     interceptors and a 32 MiB receive limit are added; the user agent, the retry
//     options and the time-outs come from the flags and the environment. Making the SDK
//     makes no call.
#include "cli/app/deps/deps.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "base/environment.h"
#include "base/text_fault.h"
#include "cli/aiassistant/assistant_config.h"
#include "cli/app/version/version.h"
#include "cli/globals/global_options.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/grpc/headers/interceptors.h"
#include "cli/terminal/console.h"
#include "quorix/iam/v1/profile_service.pb.h"
#include "vosdk/auth/federation/federation_tokener.h"
#include "vosdk/auth/token.h"
#include "vosdk/config/reader/config_reader.h"
#include "vosdk/config/reader/options.h"
#include "vosdk/conn/overrides.h"
#include "vosdk/conn/retry.h"
#include "vosdk/options.h"
#include "vosdk/services/quorix/iam/v1/services.h"

namespace quorix::cli {
namespace {

namespace reader = vosdk::config::reader;
using vosdk::conn::CallContext;

const ContextKey<std::shared_ptr<Deps>> kDepsKey;
const ContextKey<CallContext> kRunCallContextKey;

constexpr int kMaxReceiveMessageBytes = 32 << 20;

Error Internal(Error e) { return Error::Of(errors::InternalError{}, std::move(e)); }

// The variables whose texts a run hands to its calls: the endpoint and the resolver
// overrides (where calls are dialled), the sign-in client ID (a request of the sign-in).
// Each is judged before the configuration is read. The bearer token of QUORIX_IAM_TOKEN is
// not among them: it is judged where every token is, by its source (vosdk/auth/token.h),
// so that its fault is the one of a token from any other source.
constexpr const char* kCallVariables[] = {"QUORIX_ENDPOINT", "XRQ_OVERRIDE_RESOLVERS",
                                          "QUORIX_OIDC_CLIENT_ID"};

Status CheckCallVariables(const Environment& env) {
  for (const char* name : kCallVariables) {
    if (Status s = CheckText(name, env.Value(name)); !s) {
      return Fail(errors::NewBadInputError(s.error()));
    }
  }
  return Ok();
}

}  // namespace

Context WithDeps(const Context& ctx, std::shared_ptr<Deps> deps) {
  return ctx.WithValue(kDepsKey, std::move(deps));
}

Result<std::shared_ptr<Deps>> GetDepsFromContext(const Context& ctx) {
  const auto* deps = ctx.Value(kDepsKey);
  if (deps == nullptr || *deps == nullptr) return Fail(Internal(Error("no deps in context")));
  return *deps;
}

bool HasDeps(const Context& ctx) {
  const auto* deps = ctx.Value(kDepsKey);
  return deps != nullptr && *deps != nullptr;
}

CallContext RunCallContext(const Context& ctx) {
  if (const CallContext* call_ctx = ctx.Value(kRunCallContextKey)) return *call_ctx;
  std::fprintf(stderr, "quorix: the run's call context is read from a context that carries none\n");
  std::abort();
}

Context WithRunCallContext(const Context& ctx, CallContext call_ctx) {
  return ctx.WithValue(kRunCallContextKey, std::move(call_ctx));
}

Result<vosdk::auth::BearerToken> Deps::BearerToken(const CallContext& ctx) const {
  if (sdk == nullptr) return Fail(Internal(Error("SDK is not initialized")));
  auto profile = vosdk::services::iam::v1::NewProfileService(sdk);
  if (auto got = profile->Get(ctx, quorix::iam::v1::GetProfileRequest(), {}); !got) {
    return Fail(Error::Of(errors::ExtraCallError{}, got.error()));
  }
  return sdk->BearerToken(ctx);
}

config::ReaderFlags ReaderFlagsOf(const GlobalOptions& globals) {
  return {.config_path = globals.config_path,
          .profile = globals.profile,
          .impersonate_service_account_id = globals.impersonate_service_account_id};
}

Result<std::shared_ptr<Deps>> NewDepsWithBase(const CallContext& ctx, const Deps* base,
                                              const GlobalOptions& globals) {
  auto deps = std::make_shared<Deps>();
  if (base != nullptr) *deps = *base;
  deps->globals = globals;
  const Environment& env = deps->env;
  const bool test_mode = env.Value("QUORIX_CLI_TEST") == "1";
  if (Status s = CheckCallVariables(env); !s) return Fail(s.error());
  const GlobalOptions& g = deps->globals;
  if (deps->config == nullptr) {
    auto config = config::LoadConfig(ctx, ReaderFlagsOf(g), false, deps->logger);
    if (!config) return Fail(config.error());
    deps->config = *config;
  }
  if (deps->sdk_config == nullptr) deps->sdk_config = deps->config;

  const auto assistant = aiassistant::ReadAssistantEnv(env);
  if ((assistant && assistant->skip_sdk_init) || deps->sdk != nullptr) return deps;

  if (deps->writer == nullptr) deps->writer = &std::cerr;
  // The run's proxy rule serves the API calls and the sign-in's token request alike.
  const vosdk::conn::ProxyRule proxy(env);
  deps->sdk_config->SetOptions(
      {reader::WithClientID(aiassistant::ClientID(env)),
       reader::WithAuthOptions({vosdk::auth::federation::WithFederationWriter(deps->writer),
                                vosdk::auth::federation::WithFederationProxyRule(proxy)})});
  if (g.no_browser) {
    deps->sdk_config->SetOptions(
        {reader::WithAuthOptions({vosdk::auth::federation::WithFederationNoBrowserOpen()})});
  }

  // The variable counts as the SDK counts it: one empty once trimmed is unset.
  if (!vosdk::auth::TrimToken(env.Value("QUORIX_IAM_TOKEN")).empty() && !test_mode) {
    io::PrintWarn(std::cerr, deps->styling, "token from QUORIX_IAM_TOKEN env is used");
  }

  std::shared_ptr<const vosdk::conn::Resolver> override_resolver;
  vosdk::conn::DialOptions override_dial_options;
  if (const std::string overrides = env.Value("XRQ_OVERRIDE_RESOLVERS"); !overrides.empty()) {
    auto parsed = vosdk::conn::ParseResolverAndDialOptions(overrides);
    if (!parsed) {
      return Fail(Error::Of(errors::BadInputError{},
                            Error::Wrap("parse XRQ_OVERRIDE_RESOLVERS", parsed.error())));
    }
    override_resolver = parsed->resolver;
    override_dial_options = std::move(parsed->dial_options);
  }

  // The SDK's own warnings (a token sent without TLS, an unverified certificate) come at
  // the first call, maybe under a spinner: they go out as the run's other warning lines do.
  vosdk::conn::DialOptions dial = {
      vosdk::conn::WithSecurityWarnings([styling = deps->styling](std::string_view text) {
        io::PrintWarn(std::cerr, styling, text);
      })};
  if (g.insecure) {
    dial.push_back(vosdk::conn::WithTransportCredentials(vosdk::conn::PlaintextTransport()));
  } else {
    dial.push_back(vosdk::conn::WithTransportCredentials(vosdk::conn::TlsTransport()));
    dial.insert(dial.end(), override_dial_options.begin(), override_dial_options.end());
  }

  const version::VersionText full = version::Version(true);
  if (full.error) deps->logger.Debug("get cli version error", {{"error", *full.error}});
  deps->logger.Debug("cli version", {{"version", full.text}});

  dial.push_back(vosdk::conn::WithChainUnaryInterceptor(headers::CLIInterceptors(deps->logger)));
  dial.push_back(vosdk::conn::WithMaxReceiveMessageSize(kMaxReceiveMessageBytes));

  const version::VersionText user_agent = version::UserAgent();
  if (user_agent.error) {
    if (user_agent.error->Is<errors::BadInputError>()) return Fail(*user_agent.error);
    deps->logger.Debug("build user agent", {{"error", *user_agent.error}});
  }

  vosdk::conn::RetryOptions retry = {vosdk::conn::RetryMax(g.retries),
                                     vosdk::conn::RetryPerAttemptTimeout(g.per_retry_timeout)};
  std::vector<std::shared_ptr<const vosdk::conn::Resolver>> resolvers;
  if (override_resolver != nullptr) resolvers.push_back(override_resolver);

  auto sdk = vosdk::New(
      ctx, {vosdk::WithTimeout(g.timeout), vosdk::WithAuthTimeout(g.auth_timeout),
            vosdk::WithConfigReader(deps->sdk_config), vosdk::WithRetryOptions(std::move(retry)),
            vosdk::WithUserAgentPrefix(user_agent.text), vosdk::WithLogger(deps->logger),
            vosdk::WithResolvers(std::move(resolvers)), vosdk::WithProxyRule(proxy),
            vosdk::WithDialOptions(std::move(dial))});
  if (!sdk) return Fail(Internal(sdk.error()));
  deps->sdk = *sdk;
  return deps;
}

}  // namespace quorix::cli
