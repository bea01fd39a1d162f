#include "vosdk/token_exchange_client.h"

namespace vosdk {
namespace {

namespace iam = ::quorix::iam::v1;

class Client : public auth::TokenExchangeServiceClient {
 public:
  explicit Client(std::shared_ptr<iface::SDKWithParentID> sdk) : sdk_(std::move(sdk)) {}

  quorix::Result<iam::CreateTokenResponse> Exchange(const conn::CallContext& ctx,
                                                    const iam::ExchangeTokenRequest& request,
                                                    const conn::CallOptions& options) override {
    quorix::Result<conn::Address> address = sdk_->Resolve(ctx, kTokenExchangeService);
    if (!address) return quorix::Fail(std::move(address.error()));
    auto connection = sdk_->Dial(ctx, *address);
    if (!connection) return quorix::Fail(std::move(connection.error()));
    iam::CreateTokenResponse response;
    quorix::Status s =
        (*connection)->Invoke(ctx, auth::kExchangeMethod, request, &response, options);
    if (!s) return quorix::Fail(std::move(s.error()));
    return response;
  }

 private:
  std::shared_ptr<iface::SDKWithParentID> sdk_;
};

}  // namespace

std::shared_ptr<auth::TokenExchangeServiceClient> NewTokenExchangeClient(
    std::shared_ptr<iface::SDKWithParentID> sdk) {
  return std::make_shared<Client>(std::move(sdk));
}

}  // namespace vosdk
