#include "cli/runtime/config/config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/error_matchers.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/globals/global_options.h"
#include "vosdk/config/config_error.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::config {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using vosdk::config::testing::ScopedEnv;
using vosdk::config::testing::TempHome;
using vosdk::conn::CallContext;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { Globals() = GlobalOptions(); }
  void TearDown() override { Globals() = GlobalOptions(); }

  TempHome home_;
  // A missing file makes the reader ask the machine's metadata service: a closed local
  // port answers at once.
  ScopedEnv metadata_{"QUORIX_METADATA_HOST", "127.0.0.1:1"};
  ScopedEnv profile_env_{"QUORIX_PROFILE", nullptr};
  ScopedEnv endpoint_env_{"QUORIX_ENDPOINT", nullptr};
};

TEST_F(ConfigTest, MissingFileIsAnInternalErrorUnlessAllowed) {
  auto refused = LoadConfig(CallContext(), false);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is<errors::InternalError>());
  EXPECT_TRUE(refused.error().Is<vosdk::config::MissingConfigError>());

  auto allowed = LoadConfig(CallContext(), true);
  ASSERT_TRUE(allowed) << allowed.error().Message();
  EXPECT_TRUE((*allowed)->Model().profiles.empty());
  EXPECT_EQ((*allowed)->GetLoadedFrom(), home_.Path(".quorix/config.yaml"));
}

TEST_F(ConfigTest, GlobalFlagsChooseFileAndProfileEvenWhenSetAfterCreation) {
  WriteFile(
      home_.Path("other.yaml"),
      "default: a\nprofiles:\n    a:\n        parent-id: p-a\n    b:\n        parent-id: p-b\n");
  auto config = Config::New();
  Globals().config_path = home_.Path("other.yaml");
  Globals().profile = "b";
  ASSERT_THAT(config->Load(CallContext()), IsOk());
  EXPECT_EQ(config->GetLoadedFrom(), home_.Path("other.yaml"));
  auto current = config->GetCurrentProfile();
  ASSERT_TRUE(current);
  EXPECT_EQ((*current)->parent_id, "p-b");
  EXPECT_EQ(config->GetSDKConfig()->ParentID(), "p-b");
}

TEST_F(ConfigTest, EditsAndTheirErrors) {
  WriteFile(home_.Path(".quorix/config.yaml"), "default: a\nprofiles:\n    a: {}\n    b: {}\n");
  auto loaded = LoadConfig(CallContext(), false);
  ASSERT_TRUE(loaded) << loaded.error().Message();
  Config& config = **loaded;

  EXPECT_THAT(config.CreateProfile("a"), IsErrorWithMessage("profile \"a\" already exists"));
  EXPECT_THAT(config.CreateProfile("a"), IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(config.SetDefaultProfile("zz"), IsErrorWithMessage("unknown profile \"zz\""));
  EXPECT_THAT(config.DeleteProfile("a"), IsErrorWithMessage("cannot delete default profile \"a\""));
  EXPECT_THAT(config.DeleteProfile("zz"), IsErrorWithMessage("unknown profile \"zz\""));
  ASSERT_TRUE(config.CreateProfile("c"));
  ASSERT_THAT(config.SetDefaultProfile("c"), IsOk());
  ASSERT_THAT(config.DeleteProfile("a"), IsOk());
  ASSERT_THAT(config.DeleteProfile("b"), IsOk());
  // The reader shares the model: the edits are its own.
  EXPECT_EQ(config.GetSDKConfig()->GetConfig()->default_profile, "c");
  EXPECT_THAT(config.GetSDKConfig()->GetConfig()->profiles.size(), 1u);
}

TEST_F(ConfigTest, ProfileFieldsByKey) {
  Profile p;
  auto endpoint = GetProfileField(p, "endpoint");
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(*endpoint, vosdk::config::reader::DefaultAPIEndpoint());
  p.auth_type = "federation";
  EXPECT_EQ(GetProfileField(p, "auth-type").value(), "federation");
  EXPECT_THAT(GetProfileField(p, "name"), IsErrorWithMessage("no such config field \"name\""));
  EXPECT_THAT(SetProfileField(p, "nope", "x"), IsErrorKind<errors::InvalidArgumentError>());
  ASSERT_THAT(SetProfileField(p, "impersonate-service-account-id", "sa-1"), IsOk());
  EXPECT_EQ(p.impersonate_service_account_id, "sa-1");

  EXPECT_EQ(GetProfileFieldsList().size(), 14u);
  EXPECT_EQ(GetProfileFieldsList().front(), "endpoint");
  EXPECT_EQ(GetProfileFieldsList().back(), "impersonate-service-account-id");
  std::vector<std::string_view> keys;
  GetProfileFieldsSeq([&](const ProfileFieldDescription& d) {
    keys.push_back(d.key);
    if (d.key == "token-file") {
      EXPECT_EQ(d.description,
                "File with a IAM token for authentication.\nWill be saved as path and read each "
                "time when used.");
    }
    return true;
  });
  EXPECT_EQ(keys.size(), 13u);
  EXPECT_EQ(keys.back(), "token-endpoint");
  int seen = 0;
  GetProfileFieldsSeq([&](const ProfileFieldDescription&) { return ++seen < 2; });
  EXPECT_EQ(seen, 2);
}

TEST_F(ConfigTest, SaveWritesAtomicallyKeepsModeAndDropsClearedKeys) {
  Globals().config_path = home_.Path("new/dir/config.yaml");
  auto config = LoadConfig(CallContext(), true).value();
  auto profile = config->CreateProfile("dev").value();
  profile->parent_id = "project-1";
  ASSERT_THAT(config->SetDefaultProfile("dev"), IsOk());
  ASSERT_THAT(config->Save(), IsOk());
  const std::string path = home_.Path("new/dir/config.yaml");
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(
      Mode(home_.Path("new/dir")), 0755u & ~[] {
        mode_t m = umask(0);
        umask(m);
        return m;
      }());
  EXPECT_EQ(ReadFile(path), "default: dev\nprofiles:\n    dev:\n        parent-id: project-1\n");

  ::chmod(path.c_str(), 0640);
  ASSERT_THAT(SetProfileField(*profile, "parent-id", ""), IsOk());
  ASSERT_THAT(config->Save(), IsOk());
  EXPECT_EQ(ReadFile(path), "default: dev\nprofiles:\n    dev: {}\n");
  EXPECT_EQ(Mode(path), 0640u);
  // Nothing but the file is left in the directory: no temporary files.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(home_.Path("new/dir")))
    ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(ConfigTest, ListProfilesAndPreloadedDuplicateShareTheModel) {
  WriteFile(home_.Path(".quorix/config.yaml"), "default: a\nprofiles:\n    a: {}\n    b: {}\n");
  auto names = ListProfiles(CallContext(), log::Logger());
  ASSERT_TRUE(names);
  EXPECT_THAT(*names, UnorderedElementsAre("a", "b"));

  auto config = LoadConfig(CallContext(), false).value();
  auto twin = config->PreloadedDuplicate();
  ASSERT_TRUE(twin->CreateProfile("c"));
  EXPECT_TRUE(config->HasProfile("c"));
  Globals().profile = "c";
  // The twin's reader selects from the shared model without reading the file.
  std::filesystem::remove(home_.Path(".quorix/config.yaml"));
  ASSERT_THAT(twin->Load(CallContext()), IsOk());
  EXPECT_EQ(twin->GetSDKConfig()->CurrentProfileName(), "c");
}

}  // namespace
}  // namespace quorix::cli::config
