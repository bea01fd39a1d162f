// A fake platform on loopback over TLS with an SDK that calls it, and the secrets-store
// resources that the resolution tests name.
//
//   class MyTest : public SecretsPlatformTest {};
//   TEST_F(MyTest, ...) { PutSecret("kcsec-1", "db", "kcsecver-2"); ... sdk() ... }
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_TESTING_SECRETS_PLATFORM_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_TESTING_SECRETS_PLATFORM_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "quorix/keepcask/v1/secret.pb.h"
#include "quorix/keepcask/v1/secret_service.pb.h"
#include "quorix/keepcask/v1/secret_version.pb.h"
#include "quorix/keepcask/v1/secret_version_service.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/sdk.h"

namespace quorix::cli::ai::testing {

inline constexpr char kSecretsProject[] = "project-e00values";
inline constexpr char kGetSecret[] = "/quorix.keepcask.v1.SecretService/Get";
inline constexpr char kGetSecretByName[] = "/quorix.keepcask.v1.SecretService/GetByName";
inline constexpr char kGetSecretVersion[] = "/quorix.keepcask.v1.SecretVersionService/Get";

class SecretsPlatformTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    auto sdk = fakeplatform::NewPlatformSDK(*platform_, {"tok"});
    ASSERT_THAT(sdk, IsOk());
    sdk_ = *sdk;
  }

  /// A secret under kSecretsProject; no primary version when `primary` is nullopt.
  void PutSecret(const std::string& id, const std::string& name,
                 std::optional<std::string> primary) {
    quorix::keepcask::v1::Secret secret;
    secret.mutable_metadata()->set_id(id);
    secret.mutable_metadata()->set_parent_id(kSecretsProject);
    secret.mutable_metadata()->set_name(name);
    if (primary) secret.mutable_spec()->set_primary_version_id(*primary);
    platform_->Put(secret);
  }

  /// A version of secret `secret_id` (no parent when empty).
  void PutVersion(const std::string& id, const std::string& secret_id) {
    quorix::keepcask::v1::SecretVersion version;
    version.mutable_metadata()->set_id(id);
    version.mutable_metadata()->set_parent_id(secret_id);
    platform_->Put(version);
  }

  /// How many secrets-store calls were made, of every kind.
  size_t SecretCalls() const {
    return platform_->Calls(kGetSecret).size() + platform_->Calls(kGetSecretByName).size() +
           platform_->Calls(kGetSecretVersion).size();
  }

  const std::shared_ptr<vosdk::iface::SDK> sdk() const { return sdk_; }

  std::unique_ptr<fakeplatform::FakePlatform> platform_;
  std::shared_ptr<vosdk::SDK> sdk_;
  vosdk::conn::CallContext ctx_;
};

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_TESTING_SECRETS_PLATFORM_H_
