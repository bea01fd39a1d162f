// The service face: what typed service clients hold of the SDK.
//
// A typed client needs three things of the SDK: resolve its service, dial the address,
// and (through the SDK) close. SDKWithParentID adds the logger and the parent and tenant
// IDs that fill empty parent IDs of requests. WrapSDK turns any SDK face into an
// SDKWithParentID, with neutral answers for what the object does not offer, so a test
// double with only the three basic operations can stand in for the SDK.
//
//   auto sdk = iface::WrapSDK(face);
//   auto address = sdk->Resolve(ctx, "quorix.iam.v1.ProfileService");
//   auto conn = sdk->Dial(ctx, *address);
//   (*conn)->Invoke(ctx, "/quorix.iam.v1.ProfileService/Get", request, &response);
#ifndef QUORIX_VOSDK_INTERNAL_IFACE_IFACE_H_
#define QUORIX_VOSDK_INTERNAL_IFACE_IFACE_H_

#include <memory>
#include <string>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/conn/address.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/connection.h"

namespace vosdk::iface {

/// Resolve, dial, close.
class SDK {
 public:
  virtual ~SDK() = default;
  /// Closes the SDK's connections.
  virtual quorix::Status Close() = 0;
  /// The pooled connection of `address`.
  virtual quorix::Result<std::shared_ptr<conn::Connection>> Dial(const conn::CallContext& ctx,
                                                                 const conn::Address& address) = 0;
  /// The address of service `id`.
  virtual quorix::Result<conn::Address> Resolve(const conn::CallContext& ctx,
                                                const conn::ServiceID& id) = 0;
};

/// Offers a logger.
class WithLogger {
 public:
  virtual ~WithLogger() = default;
  /// The logger.
  virtual quorix::log::Logger GetLogger() const = 0;
};

/// The SDK face with the logger and the parent and tenant IDs.
class SDKWithParentID : public SDK, public WithLogger {
 public:
  /// The parent ID that fills empty parent IDs of requests; may be empty.
  virtual std::string ParentID() const = 0;
  /// The tenant ID, same use; may be empty.
  virtual std::string TenantID() const = 0;
};

/// An SDK face made to look like SDKWithParentID: Close, Dial and Resolve go to the
/// wrapped object; ParentID and TenantID are empty; GetLogger gives the wrapped object's
/// logger when it has one, else a logger that discards.
class SDKWithNoParentID : public SDKWithParentID {
 public:
  SDKWithNoParentID(std::shared_ptr<SDK> sdk, quorix::log::Logger logger)
      : sdk_(std::move(sdk)), logger_(std::move(logger)) {}
  quorix::Status Close() override { return sdk_->Close(); }
  quorix::Result<std::shared_ptr<conn::Connection>> Dial(const conn::CallContext& ctx,
                                                         const conn::Address& address) override {
    return sdk_->Dial(ctx, address);
  }
  quorix::Result<conn::Address> Resolve(const conn::CallContext& ctx,
                                        const conn::ServiceID& id) override {
    return sdk_->Resolve(ctx, id);
  }
  quorix::log::Logger GetLogger() const override { return logger_; }
  std::string ParentID() const override { return {}; }
  std::string TenantID() const override { return {}; }
  /// The wrapped object.
  const std::shared_ptr<SDK>& sdk() const { return sdk_; }

 private:
  std::shared_ptr<SDK> sdk_;
  quorix::log::Logger logger_;
};

/// `sdk` itself when it is an SDKWithParentID, else an SDKWithNoParentID over it.
std::shared_ptr<SDKWithParentID> WrapSDK(std::shared_ptr<SDK> sdk);

}  // namespace vosdk::iface

#endif  // QUORIX_VOSDK_INTERNAL_IFACE_IFACE_H_
