// A configuration reader for tests: fixed answers, recorded calls.
#ifndef QUORIX_VOSDK_CONFIG_READER_TESTING_FAKE_CONFIG_READER_H_
#define QUORIX_VOSDK_CONFIG_READER_TESTING_FAKE_CONFIG_READER_H_

#include <optional>
#include <string>
#include <vector>

#include "vosdk/config/reader/config_interface.h"

namespace vosdk::config::reader {

/// Answers from its public fields and records what the SDK did to it.
class FakeConfigReader : public ConfigInterface {
 public:
  // Answers.
  std::string endpoint;
  std::string profile = "default";
  std::string parent_id;
  std::string tenant_id;
  std::shared_ptr<auth::BearerTokener> credentials;
  std::optional<quorix::Error> load_error;
  std::optional<quorix::Error> credentials_error;
  /// When set, AddImpersonationIfSet returns it (or fails with impersonation_error).
  std::shared_ptr<auth::BearerTokener> impersonated;
  std::optional<quorix::Error> impersonation_error;

  // Records.
  std::vector<std::shared_ptr<const Option>> options;
  std::vector<std::string> calls;

  void SetOptions(const std::vector<std::shared_ptr<const Option>>& opts) override {
    calls.push_back("SetOptions");
    options.insert(options.end(), opts.begin(), opts.end());
  }
  quorix::Status LoadIfNeeded(const conn::CallContext&) override {
    calls.push_back("LoadIfNeeded");
    if (load_error) return quorix::Fail(*load_error);
    return quorix::Ok();
  }
  std::string Endpoint() const override { return endpoint; }
  std::string CurrentProfileName() const override { return profile; }
  quorix::Result<std::shared_ptr<auth::BearerTokener>> GetCredentials(
      const conn::CallContext&) override {
    calls.push_back("GetCredentials");
    if (credentials_error) return quorix::Fail(*credentials_error);
    return credentials;
  }
  std::string ParentID() const override { return parent_id; }
  std::string TenantID() const override { return tenant_id; }
  quorix::Result<std::shared_ptr<auth::BearerTokener>> AddImpersonationIfSet(
      const conn::CallContext&, std::shared_ptr<auth::BearerTokener> tokener) override {
    calls.push_back("AddImpersonationIfSet");
    if (impersonation_error) return quorix::Fail(*impersonation_error);
    return impersonated ? impersonated : tokener;
  }

  /// The last option of kind T that was set, or null.
  template <typename T>
  const T* Last() const {
    for (auto it = options.rbegin(); it != options.rend(); ++it) {
      if (const T* t = dynamic_cast<const T*>(it->get())) return t;
    }
    return nullptr;
  }
};

}  // namespace vosdk::config::reader

#endif  // QUORIX_VOSDK_CONFIG_READER_TESTING_FAKE_CONFIG_READER_H_
