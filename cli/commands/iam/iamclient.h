// The IAM v1 calls of the credential commands: read a service account, upload a public
// key as its authentication key and wait until it exists.
#ifndef QUORIX_CLI_COMMANDS_IAM_IAMCLIENT_H_
#define QUORIX_CLI_COMMANDS_IAM_IAMCLIENT_H_

#include <google/protobuf/timestamp.pb.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/operationwait/bounds.h"
#include "quorix/iam/v1/service_account.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/sdk.h"
#include "vosdk/services/quorix/iam/v1/services.h"

namespace quorix::cli::iam::iamclient {

/// A public key the service took: its ID, and what stopped the wait when it ended at a
/// bound (--timeout, an unreachable service) before the operation was seen to finish.
struct UploadedKey {
  std::string id;
  std::optional<Error> unfinished;
};

/// The calls the credential commands make; IamClient on the SDK, a fake in tests.
class Client {
 public:
  virtual ~Client() = default;

  /// The service account `id`, or the call's error.
  virtual Result<::quorix::iam::v1::ServiceAccount> GetServiceAccount(
      const vosdk::conn::CallContext& ctx, std::string_view id) const = 0;

  /// Creates an auth public key of `service_account_id` in `parent_id` holding
  /// `public_key_pem` (expiring at `expires_at` when given), waits for the operation and
  /// gives the new key's ID (and, when the wait stopped at a bound, why).
  virtual Result<UploadedKey> CreateServiceAccountPublicKeyWithExpiresAt(
      const vosdk::conn::CallContext& ctx, std::string_view parent_id,
      std::string_view service_account_id, std::string_view public_key_pem,
      const google::protobuf::Timestamp* expires_at) const = 0;
};

class IamClient final : public Client {
 public:
  /// A client on `sdk` whose operation waits keep to `bounds` (the retries while the
  /// service cannot be reached, the whole wait, where that is told and the command that
  /// resumes it).
  static IamClient New(const std::shared_ptr<vosdk::SDK>& sdk, operationwait::Bounds bounds);

  Result<::quorix::iam::v1::ServiceAccount> GetServiceAccount(const vosdk::conn::CallContext& ctx,
                                                              std::string_view id) const override;

  /// Creates an auth public key of `service_account_id` in `parent_id` holding
  /// `public_key_pem` (expiring at `expires_at` when given), waits for the operation and
  /// gives the new key's ID. The wait is the program's operation wait within the client's
  /// bounds (operationwait::WaitWithin). Errors: "public key upload failed: …", "waiting
  /// public key upload failed: …" (a failed operation, or a stopped wait whose operation
  /// names no key yet); a wait stopped at a bound with the key's ID known is the key with
  /// `unfinished` set, so that its private half is kept.
  Result<UploadedKey> CreateServiceAccountPublicKeyWithExpiresAt(
      const vosdk::conn::CallContext& ctx, std::string_view parent_id,
      std::string_view service_account_id, std::string_view public_key_pem,
      const google::protobuf::Timestamp* expires_at) const override;

 private:
  std::shared_ptr<vosdk::services::iam::v1::FederatedCredentialsService> federated_credentials_;
  std::shared_ptr<vosdk::services::iam::v1::ServiceAccountService> service_accounts_;
  std::shared_ptr<vosdk::services::iam::v1::AuthPublicKeyService> auth_public_keys_;
  operationwait::Bounds bounds_;
};

}  // namespace quorix::cli::iam::iamclient

#endif  // QUORIX_CLI_COMMANDS_IAM_IAMCLIENT_H_
