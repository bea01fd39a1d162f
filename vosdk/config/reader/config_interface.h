// The configuration reader as the SDK sees it.
//
// The command line builds and loads the reader (profiles, environment overrides,
// credential resolution); New of the SDK hands it its options, asks it for the endpoint,
// the credentials, the parent and tenant IDs, and the impersonation wrapping. The reader is
// owned by the caller and shared with the SDK.
#ifndef QUORIX_VOSDK_CONFIG_READER_CONFIG_INTERFACE_H_
#define QUORIX_VOSDK_CONFIG_READER_CONFIG_INTERFACE_H_

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/config/reader/options.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::config::reader {

/// The reader's operations that the SDK uses.
class ConfigInterface {
 public:
  virtual ~ConfigInterface() = default;
  /// Applies each option in order.
  virtual void SetOptions(const std::vector<std::shared_ptr<const Option>>& options) = 0;
  /// Loads the configuration and selects the profile, unless that was done already.
  virtual quorix::Status LoadIfNeeded(const conn::CallContext& ctx) = 0;
  /// The endpoint set on the reader, else the selected profile's; may be empty.
  virtual std::string Endpoint() const = 0;
  /// The selected profile's name.
  virtual std::string CurrentProfileName() const = 0;
  /// The credentials of the environment and the selected profile as one token source.
  virtual quorix::Result<std::shared_ptr<auth::BearerTokener>> GetCredentials(
      const conn::CallContext& ctx) = 0;
  /// The selected profile's parent ID (empty when parent IDs are off).
  virtual std::string ParentID() const = 0;
  /// The selected profile's tenant ID (empty when parent IDs are off).
  virtual std::string TenantID() const = 0;
  /// `tokener` wrapped to impersonate the service account set on the reader or in the
  /// profile; `tokener` unchanged when none is set (or it is null).
  virtual quorix::Result<std::shared_ptr<auth::BearerTokener>> AddImpersonationIfSet(
      const conn::CallContext& ctx, std::shared_ptr<auth::BearerTokener> tokener) = 0;
};

}  // namespace vosdk::config::reader

#endif  // QUORIX_VOSDK_CONFIG_READER_CONFIG_INTERFACE_H_
