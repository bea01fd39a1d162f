#include "cli/commands/ai/values/keepcask_secret_ref.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/commands/ai/values/testing/secrets_platform.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using testing::kGetSecret;
using testing::kGetSecretByName;
using testing::kGetSecretVersion;
using testing::kSecretsProject;

TEST(KeepCaskSecretSelectorTest, ParsesTheIdForms) {
  struct Case {
    std::string text;
    KeepCaskSecretRef ref;
  };
  const Case cases[] = {
      {"kcsec-1", {"kcsec-1", ""}},
      {"kcsecver-2", {"", "kcsecver-2"}},
      {"kcsec-1@kcsecver-2", {"kcsec-1", "kcsecver-2"}},
      // The ID after a prefix is taken as it is, for the secrets store to judge.
      {"kcsec-", {"kcsec-", ""}},
      {"kcsec-x@kcsecver-y@z", {"kcsec-x", "kcsecver-y@z"}},
  };
  for (const Case& c : cases) {
    auto ref = ParseKeepCaskSecretSelector(c.text);
    ASSERT_THAT(ref, IsOk()) << c.text;
    EXPECT_EQ(*ref, c.ref) << c.text;
  }
}

TEST(KeepCaskSecretSelectorTest, RefusesMalformedIdForms) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"kcsecver-2@kcsec-1", "expected secret id before @"},
      {"kcsec-1@kcsec-2", "expected version id after @"},
      {"kcsec-1@", "expected kcsec-<id>@kcsecver-<id>"},
      {"@kcsecver-2", "expected kcsec-<id>@kcsecver-<id>"},
      {"kcsec-1@db", "expected kcsec-<id> or kcsecver-<id>"},
      {"db@kcsecver-2", "expected kcsec-<id> or kcsecver-<id>"},
      {"kcsecX", "expected kcsec-<id> or kcsecver-<id>"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(ParseKeepCaskSecretSelector(c.text), IsErrorWithMessage(c.message)) << c.text;
  }
  EXPECT_THAT(ParseKeepCaskSecretRef("db"),
              IsErrorWithMessage("expected kcsec-<id> or kcsecver-<id>"));
}

TEST(KeepCaskSecretSelectorTest, OnlyThePrefixesMakeAnIdForm) {
  for (std::string_view id : {"kcsec-1", "kcsecver-1", "kcsec-", "kcsec-1@x"}) {
    EXPECT_TRUE(IsKeepCaskSecretIdSelector(id)) << id;
  }
  for (std::string_view name : {"kcsecX", "kcsec", "kcsecver", "mydb@v1", "@kcsecver-2", "db"}) {
    EXPECT_FALSE(IsKeepCaskSecretIdSelector(name)) << name;
  }
}

class KeepCaskResolveTest : public testing::SecretsPlatformTest {
 protected:
  void SetUp() override {
    SecretsPlatformTest::SetUp();
    PutSecret("kcsec-e00db", "db-password", "kcsecver-e00v3");
    PutSecret("kcsec-e00empty", "no-version", std::nullopt);
    PutVersion("kcsecver-e00v3", "kcsec-e00db");
    PutVersion("kcsecver-e00orphan", "");
  }

  Result<KeepCaskSecretRef> Resolve(std::string_view selector) {
    return ResolveKeepCaskSecretSelectorOrName(ctx_, sdk(), kSecretsProject, selector);
  }
};

TEST_F(KeepCaskResolveTest, EachSelectorFormCallsOnlyWhatItLacks) {
  struct Case {
    std::string selector;
    size_t secret_gets, by_name, version_gets;
  };
  const Case cases[] = {
      {"kcsec-e00db@kcsecver-e00v3", 0, 0, 0},
      {"kcsecver-e00v3", 0, 0, 1},
      {"kcsec-e00db", 1, 0, 0},
      {"db-password", 0, 1, 0},
  };
  size_t secret_gets = 0, by_name = 0, version_gets = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    auto ref = Resolve(c.selector);
    ASSERT_THAT(ref, IsOk());
    EXPECT_EQ(*ref, (KeepCaskSecretRef{"kcsec-e00db", "kcsecver-e00v3"}));
    secret_gets += c.secret_gets;
    by_name += c.by_name;
    version_gets += c.version_gets;
    EXPECT_EQ(platform_->Calls(kGetSecret).size(), secret_gets);
    EXPECT_EQ(platform_->Calls(kGetSecretByName).size(), by_name);
    EXPECT_EQ(platform_->Calls(kGetSecretVersion).size(), version_gets);
  }
}

TEST_F(KeepCaskResolveTest, SendsTheIdsAndTheParentAsGiven) {
  ASSERT_THAT(Resolve("db-password"), IsOk());
  ASSERT_THAT(Resolve("kcsecver-e00v3"), IsOk());
  ASSERT_THAT(Resolve("kcsec-e00db"), IsOk());
  const auto& by_name = static_cast<const quorix::keepcask::v1::GetSecretByNameRequest&>(
      *platform_->Calls(kGetSecretByName).at(0).request);
  EXPECT_EQ(by_name.parent_id(), kSecretsProject);
  EXPECT_EQ(by_name.name(), "db-password");
  const auto& version = static_cast<const quorix::keepcask::v1::GetSecretVersionRequest&>(
      *platform_->Calls(kGetSecretVersion).at(0).request);
  EXPECT_EQ(version.id(), "kcsecver-e00v3");
  EXPECT_FALSE(version.show_scheduled_for_deletion());
  const auto& secret = static_cast<const quorix::keepcask::v1::GetSecretRequest&>(
      *platform_->Calls(kGetSecret).at(0).request);
  EXPECT_EQ(secret.id(), "kcsec-e00db");
  EXPECT_FALSE(secret.show_scheduled_for_deletion());
}

TEST_F(KeepCaskResolveTest, FailuresKeepTheirKinds) {
  struct Case {
    std::string selector;
    std::string message;
    bool extra_call;  // else an invalid argument
  };
  const Case cases[] = {
      {"kcsecver-2@kcsec-1",
       "invalid KeepCask secret reference \"kcsecver-2@kcsec-1\": expected secret id before @",
       false},
      {"kcsec-1@kcsec-2",
       "invalid KeepCask secret reference \"kcsec-1@kcsec-2\": expected version id after @", false},
      {"kcsec-1@",
       "invalid KeepCask secret reference \"kcsec-1@\": expected kcsec-<id>@kcsecver-<id>", false},
      {"no-version", "keepcask secret \"no-version\" does not have a primary version", false},
      {"kcsec-e00empty", "keepcask secret \"kcsec-e00empty\" does not have a primary version",
       false},
      {"kcsecver-e00orphan", "keepcask secret reference must include both secret_id and version_id",
       false},
      {"missing", "", true},
      {"kcsec-e00missing", "", true},
      {"kcsecver-e00missing", "", true},
      // Not an ID form: looked up as a name, which the store does not have.
      {"@kcsecver-2", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    auto ref = Resolve(c.selector);
    ASSERT_FALSE(ref);
    if (c.extra_call) {
      EXPECT_THAT(ref, IsErrorKind<errors::ExtraCallError>());
      EXPECT_THAT(ref, IsErrorWithMessage(HasSubstr("not found")));
    } else {
      EXPECT_THAT(ref, IsErrorWithMessage(c.message));
      EXPECT_THAT(ref, IsErrorKind<errors::InvalidArgumentError>());
      EXPECT_FALSE(ref.error().Is<errors::ExtraCallError>());
    }
  }
  EXPECT_EQ(platform_->Calls(kGetSecretByName).size(), 3u) << "no-version, missing, @kcsecver-2";
}

TEST_F(KeepCaskResolveTest, ACompleteOrAbsentReferenceNeedsNoCall) {
  KeepCaskSecretRef complete{"kcsec-a", "kcsecver-b"};
  ASSERT_THAT(ResolveKeepCaskSecretRef(ctx_, sdk(), complete), IsOk());
  EXPECT_EQ(complete, (KeepCaskSecretRef{"kcsec-a", "kcsecver-b"}));
  KeepCaskSecretRef empty;
  EXPECT_THAT(
      ResolveKeepCaskSecretRef(ctx_, sdk(), empty),
      IsErrorWithMessage("keepcask secret reference must include both secret_id and version_id"));
  EXPECT_EQ(SecretCalls(), 0u);
}

TEST_F(KeepCaskResolveTest, AServiceFailureIsAnAuxiliaryCallError) {
  platform_->FailWith(kGetSecretByName, grpc::StatusCode::PERMISSION_DENIED, "no access");
  auto ref = Resolve("db-password");
  EXPECT_THAT(ref, IsErrorKind<errors::ExtraCallError>());
  EXPECT_THAT(ref, IsErrorWithMessage(HasSubstr("no access")));
}

}  // namespace
}  // namespace quorix::cli::ai
