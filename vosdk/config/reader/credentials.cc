// Credential resolution: which token source serves the selected profile.
#include <fmt/format.h>

#include <cstdlib>

#include "base/text.h"
#include "vosdk/auth/cached_tokener.h"
#include "vosdk/auth/file_cached_tokener.h"
#include "vosdk/auth/file_tokener.h"
#include "vosdk/auth/imds_tokenizer.h"
#include "vosdk/auth/static_tokener.h"
#include "vosdk/auth/token.h"
#include "vosdk/config/reader/config_reader.h"
#include "vosdk/config/reader/env_value.h"

namespace vosdk::config::reader {
namespace {

using quorix::Error;
using quorix::Result;
using TokenerOptions = std::vector<std::shared_ptr<const auth::Option>>;

constexpr char kIncompleteServiceAccount[] =
    "incomplete service account configuration: provide either (service-account-id, "
    "federated-subject-credentials-file-path) OR (service-account-credentials-file-path) OR "
    "(service-account-id, public-key-id and one of private-key / private-key-file-path)";

}  // namespace

struct ConfigReader::Resolved {
  Result<std::shared_ptr<auth::BearerTokener>> source;
  std::string_view label;
};

TokenerOptions ConfigReader::TokenerOptions() const {
  ::vosdk::config::reader::TokenerOptions options;
  options.reserve(auth_options_.size() + 1);
  options.push_back(std::make_shared<auth::LoggerOption>(logger_));
  options.insert(options.end(), auth_options_.begin(), auth_options_.end());
  return options;
}

Result<std::shared_ptr<auth::BearerTokener>> ConfigReader::GetCredentials(
    const conn::CallContext& ctx) {
  const auto start = std::chrono::steady_clock::now();
  Resolved resolved = Resolve(ctx);
  if (metrics_) {
    metrics_->CredentialsResolve(ctx, resolved.label, resolved.source ? "success" : "error",
                                 std::chrono::steady_clock::now() - start);
  }
  return std::move(resolved.source);
}

ConfigReader::Resolved ConfigReader::Resolve(const conn::CallContext&) {
  ::vosdk::config::reader::TokenerOptions options = TokenerOptions();
  // Trimmed as a token file is; one empty once trimmed counts as unset.
  if (std::string token(auth::TrimToken(EnvValue(kTokenEnv))); !token.empty()) {
    logger_.Debug("loading token from environment variable", {{"env", kTokenEnv}});
    return {auth::NewStaticTokener(std::move(token), options, kTokenEnv), "env"};
  }
  if (!profile_) return {quorix::Fail("no profile selected"), "unknown"};
  const Profile& profile = *profile_;
  if (!profile.token_file.empty()) {
    logger_.Debug("using token from file", {{"file", profile.token_file}});
    Result<std::shared_ptr<auth::FileTokener>> source =
        auth::NewFileTokener(profile.token_file, file_refresh_period_, options);
    if (!source) {
      return {quorix::Fail(Error::Wrap(
                  fmt::format("create token file reader {}", quorix::Quote(profile.token_file)),
                  source.error())),
              "token-file"};
    }
    return {*source, "token-file"};
  }
  if (!profile.token_endpoint.empty()) {
    logger_.Debug("using token from imds", {{"endpoint", profile.token_endpoint}});
    Result<std::shared_ptr<auth::IMDSTokenizer>> source =
        auth::NewIMDSTokenizer(profile.token_endpoint, options);
    if (!source) {
      return {quorix::Fail(Error::Wrap(fmt::format("create token endpoint reader {}",
                                                   quorix::Quote(profile.token_endpoint)),
                                       source.error())),
              "imds"};
    }
    return {*source, "imds"};
  }
  if (profile.auth_type == kAuthTypeFederation)
    return ResolveFederation(profile, std::move(options));
  if (profile.auth_type == kAuthTypeServiceAccount) return ResolveServiceAccount(profile);
  return {
      quorix::Fail(NewError(Error(fmt::format("unsupported auth type: {}", profile.auth_type)))),
      "unknown"};
}

ConfigReader::Resolved ConfigReader::ResolveFederation(
    const Profile& profile, ::vosdk::config::reader::TokenerOptions options) {
  logger_.Debug("using federation authentication",
                {{"client_id", client_id_},
                 {"federation_endpoint", profile.federation_endpoint},
                 {"federation_id", profile.federation_id},
                 {"profile", profile.name}});
  if (client_id_.empty())
    return {quorix::Fail("missing client ID for federation auth"), "federation"};
  if (!factories_.federation)
    return {quorix::Fail("federation sign-in is not available"), "federation"};
  Result<std::shared_ptr<auth::NamedTokener>> federation = factories_.federation(FederationParams{
      client_id_, profile.federation_endpoint, profile.federation_id, profile.name, options});
  if (!federation) return {quorix::Fail(federation.error()), "federation"};
  logger_.Debug("using file-cached federation tokener");
  // The browser chain is always file-cached, and serialised within the process so that
  // at most one sign-in runs at a time.
  return {auth::NewInAppSyncTokener(auth::NewFileCacheTokener(*federation, options)), "federation"};
}

ConfigReader::Resolved ConfigReader::ResolveServiceAccount(const Profile& profile) {
  logger_.Debug(
      "using service account authentication",
      {{"service_account_id", profile.service_account_id},
       {"public_key_id", profile.public_key_id},
       {"private_key_file_path", profile.private_key_file_path},
       {"service_account_credentials_file_path", profile.service_account_credentials_file_path},
       {"federated_subject_credentials_file_path",
        profile.federated_subject_credentials_file_path}});
  if (!deferred_client_func_)
    return {quorix::Fail("deferred client function is not set"), "service-account"};
  Result<std::shared_ptr<auth::NamedTokener>> named = NamedExchangeSource(profile);
  if (!named) return {quorix::Fail(named.error()), "service-account"};
  if (!profile.federated_subject_credentials_file_path.empty() &&
      !(*named)->Name().starts_with("federated-credentials/")) {
    logger_.Warn(
        "federated subject credentials file is ignored because key-based credentials are used");
  }
  ::vosdk::config::reader::TokenerOptions options = TokenerOptions();
  logger_.Debug("using file-cached service account tokener");
  return {auth::NewFileCacheTokener(*named, options), "service-account"};
}

Result<std::shared_ptr<auth::NamedTokener>> ConfigReader::NamedExchangeSource(const Profile& p) {
  const bool sa = !p.service_account_id.empty(), kid = !p.public_key_id.empty(),
             pk = !p.private_key.empty(), pkf = !p.private_key_file_path.empty(),
             cf = !p.service_account_credentials_file_path.empty(),
             fsc = !p.federated_subject_credentials_file_path.empty();
  ServiceAccountVariant variant;
  if (fsc && sa && !kid && !pk && !pkf && !cf) {
    variant = ServiceAccountVariant::kFederatedCredentials;
  } else if (cf) {
    if (sa || kid) return quorix::Fail(kIncompleteServiceAccount);
    if (pk || pkf) {
      logger_.Warn(
          "ignoring inline parameters or file private key because service account credentials file "
          "is provided");
    }
    variant = ServiceAccountVariant::kCredentialsFile;
  } else if (pk && kid && sa) {
    if (pkf) logger_.Warn("ignoring file private key because inline private key is provided");
    variant = ServiceAccountVariant::kInlineKey;
  } else if (pkf && kid && sa) {
    variant = ServiceAccountVariant::kKeyFile;
  } else {
    return quorix::Fail(kIncompleteServiceAccount);
  }
  if (!factories_.service_account)
    return quorix::Fail("service account authentication is not available");
  return factories_.service_account(ServiceAccountParams{variant, p, deferred_client_func_});
}

Result<std::shared_ptr<auth::BearerTokener>> ConfigReader::AddImpersonationIfSet(
    const conn::CallContext&, std::shared_ptr<auth::BearerTokener> tokener) {
  if (!tokener) return tokener;
  std::string account = impersonate_service_account_id_;
  if (account.empty() && profile_) account = profile_->impersonate_service_account_id;
  if (account.empty()) return tokener;
  logger_.Debug("impersonating service account", {{"service_account_id", account}});
  if (!factories_.impersonation) return quorix::Fail("impersonation is not available");
  Result<std::shared_ptr<auth::BearerTokener>> impersonated =
      factories_.impersonation(account, std::move(tokener), deferred_client_func_);
  if (!impersonated) return impersonated;
  return std::shared_ptr<auth::BearerTokener>(
      auth::NewCachedTokener(*impersonated, TokenerOptions()));
}

}  // namespace vosdk::config::reader
