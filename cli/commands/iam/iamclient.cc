#include "cli/commands/iam/iamclient.h"

#include "cli/operationwait/bounds.h"
#include "quorix/iam/v1/auth_public_key_service.pb.h"
#include "quorix/iam/v1/service_account_service.pb.h"

namespace quorix::cli::iam::iamclient {

IamClient IamClient::New(const std::shared_ptr<vosdk::SDK>& sdk, operationwait::Bounds bounds) {
  vosdk::services::iam::v1::Services services(sdk);
  IamClient client;
  client.bounds_ = std::move(bounds);
  client.federated_credentials_ = services.FederatedCredentials();
  client.service_accounts_ = services.ServiceAccount();
  client.auth_public_keys_ = services.AuthPublicKey();
  return client;
}

Result<::quorix::iam::v1::ServiceAccount> IamClient::GetServiceAccount(
    const vosdk::conn::CallContext& ctx, std::string_view id) const {
  ::quorix::iam::v1::GetServiceAccountRequest request;
  request.set_id(std::string(id));
  return service_accounts_->Get(ctx, request, {});
}

Result<UploadedKey> IamClient::CreateServiceAccountPublicKeyWithExpiresAt(
    const vosdk::conn::CallContext& ctx, std::string_view parent_id,
    std::string_view service_account_id, std::string_view public_key_pem,
    const google::protobuf::Timestamp* expires_at) const {
  ::quorix::iam::v1::CreateAuthPublicKeyRequest request;
  request.mutable_metadata()->set_parent_id(std::string(parent_id));
  auto* spec = request.mutable_spec();
  spec->mutable_account()->mutable_service_account()->set_id(std::string(service_account_id));
  spec->set_data(std::string(public_key_pem));
  if (expires_at != nullptr) *spec->mutable_expires_at() = *expires_at;
  auto op = auth_public_keys_->Create(ctx, request, {});
  if (!op) return Fail(Error::Wrap("public key upload failed", op.error()));
  const auto& operation = *op;
  Status waited = operationwait::WaitWithin(ctx, bounds_, operation->ID(),
                                            [&operation](const vosdk::conn::CallContext& bounded,
                                                         const vosdk::conn::CallOptions& options) {
                                              return operation->Wait(bounded, options);
                                            });
  if (!waited) {
    Error error = Error::Wrap("waiting public key upload failed", waited.error());
    // The wait stopped at a bound while the operation goes on: the key may yet be taken,
    // and its private half must not be lost with the run.
    if (!operation->Done() && !operation->ResourceID().empty()) {
      return UploadedKey{.id = operation->ResourceID(), .unfinished = std::move(error)};
    }
    return Fail(std::move(error));
  }
  return UploadedKey{.id = operation->ResourceID(), .unfinished = std::nullopt};
}

}  // namespace quorix::cli::iam::iamclient
