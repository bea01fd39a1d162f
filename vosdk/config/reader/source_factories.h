// The token sources that credential resolution builds but does not itself provide: the
// browser sign-in through a federation, the service-account token exchanges and the
// impersonation of another account. The reader decides which one a profile asks for,
// checks the profile's keys and wraps the result (file cache, in-process serialisation,
// in-memory cache); a factory only makes the source.
//
// A reader without a factory for a branch fails that branch with a plain error.
#ifndef QUORIX_VOSDK_CONFIG_READER_SOURCE_FACTORIES_H_
#define QUORIX_VOSDK_CONFIG_READER_SOURCE_FACTORIES_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/config/config.h"
#include "vosdk/config/reader/options.h"

namespace vosdk::config::reader {

/// What a federation source is made from.
struct FederationParams {
  std::string client_id;
  std::string federation_endpoint;
  std::string federation_id;
  std::string profile_name;
  std::vector<std::shared_ptr<const auth::Option>> options;
};

/// The service-account variants, in the order a profile is matched against them.
enum class ServiceAccountVariant {
  /// service-account-id and federated-subject-credentials-file-path only.
  kFederatedCredentials,
  /// service-account-credentials-file-path (the file names the account and the key).
  kCredentialsFile,
  /// service-account-id, public-key-id and private-key.
  kInlineKey,
  /// service-account-id, public-key-id and private-key-file-path.
  kKeyFile,
};

/// What a named exchange source is made from.
struct ServiceAccountParams {
  ServiceAccountVariant variant;
  /// The selected profile (its keys as written).
  Profile profile;
  DeferredClientFunc deferred_client;
};

/// The factories; any may be empty.
struct SourceFactories {
  /// The federation sign-in source, named for the credentials cache ("federation/...").
  std::function<quorix::Result<std::shared_ptr<auth::NamedTokener>>(const FederationParams&)>
      federation;
  /// The named exchange source of a service account: "service-account/<sa>/<kid>" or
  /// "federated-credentials/<sa>/<path>", of kind "service-account" or
  /// "federated-credentials". For kCredentialsFile it reads and checks the file now and
  /// fails with "parse service account credentials file: <cause>".
  std::function<quorix::Result<std::shared_ptr<auth::NamedTokener>>(const ServiceAccountParams&)>
      service_account;
  /// A source that exchanges the tokens of `source` for those of `account`.
  std::function<quorix::Result<std::shared_ptr<auth::BearerTokener>>(
      const std::string& account, std::shared_ptr<auth::BearerTokener> source,
      const DeferredClientFunc& client)>
      impersonation;
};

}  // namespace vosdk::config::reader

#endif  // QUORIX_VOSDK_CONFIG_READER_SOURCE_FACTORIES_H_
