#include "vosdk/config/reader/default_source_factories.h"

#include "vosdk/auth/federation/federation_tokener.h"
#include "vosdk/auth/impersonation.h"
#include "vosdk/auth/service_account.h"
#include "vosdk/auth/token_exchange.h"

namespace vosdk::config::reader {

using quorix::Result;

SourceFactories DefaultSourceFactories() {
  SourceFactories f;
  f.federation = [](const FederationParams& p) -> Result<std::shared_ptr<auth::NamedTokener>> {
    return std::shared_ptr<auth::NamedTokener>(auth::federation::NewFederationTokener(
        p.client_id, p.federation_endpoint, p.federation_id, p.profile_name, p.options));
  };
  f.service_account =
      [](const ServiceAccountParams& p) -> Result<std::shared_ptr<auth::NamedTokener>> {
    const Profile& profile = p.profile;
    if (p.variant == ServiceAccountVariant::kFederatedCredentials) {
      return std::shared_ptr<auth::NamedTokener>(auth::NewFederatedCredentialsTokener(
          profile.service_account_id, profile.federated_subject_credentials_file_path,
          p.deferred_client));
    }
    std::shared_ptr<auth::ServiceAccountReader> key_reader;
    std::string account, key_id;
    switch (p.variant) {
      case ServiceAccountVariant::kCredentialsFile: {
        auto parser = std::make_shared<auth::ServiceAccountCredentialsFileParser>(
            profile.service_account_credentials_file_path);
        Result<auth::SubjectCredentials> creds = parser->SubjectCredentials();
        if (!creds) {
          return quorix::Fail(
              quorix::Error::Wrap("parse service account credentials file", creds.error()));
        }
        account = creds->subject;
        key_id = creds->key_id;
        key_reader = parser;
        break;
      }
      case ServiceAccountVariant::kInlineKey:
        account = profile.service_account_id;
        key_id = profile.public_key_id;
        key_reader = auth::NewPrivateKeyParser(profile.private_key, key_id, account);
        break;
      default:
        account = profile.service_account_id;
        key_id = profile.public_key_id;
        key_reader = auth::NewPrivateKeyFileParser(profile.private_key_file_path, key_id, account);
        break;
    }
    auto requester = std::make_shared<auth::ServiceAccountExchangeTokenRequester>(
        auth::NewCachedServiceAccount(std::move(key_reader)));
    return std::shared_ptr<auth::NamedTokener>(
        auth::NewTypedNameWrapper("service-account/" + account + "/" + key_id, "service-account",
                                  auth::NewExchangeableBearerTokenerWithDeferredClient(
                                      std::move(requester), p.deferred_client)));
  };
  f.impersonation =
      [](const std::string& account, std::shared_ptr<auth::BearerTokener> source,
         const DeferredClientFunc& client) -> Result<std::shared_ptr<auth::BearerTokener>> {
    return std::shared_ptr<auth::BearerTokener>(
        auth::NewExchangeImpersonatedBearerTokener(account, std::move(source), client));
  };
  return f;
}

}  // namespace vosdk::config::reader
