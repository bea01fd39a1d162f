#include "cli/app/config/config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/config/testing/temp_home.h"
#include "vosdk/configerror/config_error.h"

namespace quorix::cli::config {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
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

// A run that loaded the default file: its reader and the model as loaded, which each save
// compares against and then moves on.
struct LoadedRun {
  std::shared_ptr<ConfigReader> reader;
  vosdk::config::Config loaded;

  static LoadedRun Load() {
    auto reader = LoadConfig(CallContext(), {}, false).value();
    vosdk::config::Config loaded = Snapshot(*reader->GetConfig());
    return {std::move(reader), std::move(loaded)};
  }
  vosdk::config::Config& Model() { return *reader->GetConfig(); }
  Profile& Get(std::string_view name) { return *Model().GetProfile(name).value(); }
  Status Save() {
    Status saved = SaveChanges(*reader, loaded);
    if (saved) loaded = Snapshot(Model());
    return saved;
  }
};

class ConfigTest : public ::testing::Test {
 protected:
  TempHome home_;
  // A missing file makes the reader ask the machine's metadata service: a closed local
  // port answers at once.
  ScopedEnv metadata_{"QUORIX_METADATA_HOST", "127.0.0.1:1"};
  ScopedEnv profile_env_{"QUORIX_PROFILE", nullptr};
  ScopedEnv endpoint_env_{"QUORIX_ENDPOINT", nullptr};
};

TEST_F(ConfigTest, MissingFileIsAnInternalErrorUnlessAllowed) {
  auto refused = LoadConfig(CallContext(), {}, false);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is<errors::InternalError>());
  EXPECT_TRUE(refused.error().Is<vosdk::config::MissingConfigError>());

  auto allowed = LoadConfig(CallContext(), {}, true);
  ASSERT_TRUE(allowed) << allowed.error().Message();
  EXPECT_TRUE((*allowed)->GetConfig()->profiles.empty());
  EXPECT_EQ(ConfigPath(**allowed), home_.Path(".quorix/config.yaml"));
}

// The flags a reader is made with choose the file and profile, also for a reader over a
// preloaded model; without them the default file and its default profile are read.
TEST_F(ConfigTest, FlagsChooseFileAndProfile) {
  WriteFile(
      home_.Path("other.yaml"),
      "default: a\nprofiles:\n    a:\n        parent-id: p-a\n    b:\n        parent-id: p-b\n");
  const ReaderFlags flags{.config_path = home_.Path("other.yaml"), .profile = "b"};
  auto given = NewReader(flags);
  ASSERT_THAT(Load(*given, CallContext()), IsOk());
  for (const auto& reader : {given, NewReader(flags, std::nullopt, given->GetConfig())}) {
    ASSERT_THAT(Load(*reader, CallContext()), IsOk());
    EXPECT_EQ(ConfigPath(*reader), home_.Path("other.yaml"));
    auto current = GetCurrentProfile(*reader);
    ASSERT_TRUE(current);
    EXPECT_EQ((*current)->parent_id, "p-b");
    EXPECT_EQ(reader->ParentID(), "p-b");
  }
  ASSERT_THAT(LoadConfig(CallContext(), {}, false), Not(IsOk()));
  EXPECT_EQ(LoadConfig(CallContext(), {.config_path = home_.Path("other.yaml")}, false)
                .value()
                ->ParentID(),
            "p-a");
}

TEST_F(ConfigTest, EditsAndTheirErrors) {
  WriteFile(home_.Path(".quorix/config.yaml"), "default: a\nprofiles:\n    a: {}\n    b: {}\n");
  auto loaded = LoadConfig(CallContext(), {}, false);
  ASSERT_TRUE(loaded) << loaded.error().Message();
  vosdk::config::Config& config = *(*loaded)->GetConfig();

  EXPECT_THAT(CreateProfile(config, "a"), IsErrorWithMessage("profile \"a\" already exists"));
  EXPECT_THAT(CreateProfile(config, "a"), IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(SetDefaultProfile(config, "zz"), IsErrorWithMessage("unknown profile \"zz\""));
  EXPECT_THAT(DeleteProfile(config, "a"),
              IsErrorWithMessage("cannot delete default profile \"a\""));
  EXPECT_THAT(DeleteProfile(config, "zz"), IsErrorWithMessage("unknown profile \"zz\""));
  ASSERT_TRUE(CreateProfile(config, "c"));
  ASSERT_THAT(SetDefaultProfile(config, "c"), IsOk());
  ASSERT_THAT(DeleteProfile(config, "a"), IsOk());
  ASSERT_THAT(DeleteProfile(config, "b"), IsOk());
  EXPECT_EQ(config.default_profile, "c");
  EXPECT_THAT(config.profiles.size(), 1u);
}

// A snapshot shares no profile with its model: edits of a profile's keys after it was
// taken are changes a save sees.
TEST_F(ConfigTest, SnapshotSharesNoProfile) {
  vosdk::config::Config model = vosdk::config::NewConfig();
  auto profile = CreateProfile(model, "a").value();
  model.profiles["empty"] = nullptr;
  const vosdk::config::Config before = Snapshot(model);
  profile->endpoint = "api.changed";
  EXPECT_EQ(before.profiles.at("a")->endpoint, "");
  EXPECT_EQ(before.profiles.at("empty"), nullptr);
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
  auto reader =
      LoadConfig(CallContext(), {.config_path = home_.Path("new/dir/config.yaml")}, true).value();
  vosdk::config::Config& model = *reader->GetConfig();
  vosdk::config::Config loaded = Snapshot(model);
  auto profile = CreateProfile(model, "dev").value();
  profile->parent_id = "project-1";
  ASSERT_THAT(SetDefaultProfile(model, "dev"), IsOk());
  ASSERT_THAT(SaveChanges(*reader, loaded), IsOk());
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
  loaded = Snapshot(model);
  ASSERT_THAT(SetProfileField(*profile, "parent-id", ""), IsOk());
  ASSERT_THAT(SaveChanges(*reader, loaded), IsOk());
  EXPECT_EQ(ReadFile(path), "default: dev\nprofiles:\n    dev: {}\n");
  EXPECT_EQ(Mode(path), 0640u);
  // Nothing but the file is left in the directory: no temporary or lock files.
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(home_.Path("new/dir")))
    entries.push_back(e.path().filename().string());
  EXPECT_THAT(entries, UnorderedElementsAre("config.yaml"));
}

// Two runs that loaded the same file save in turn: the second applies its own changes to
// what the first wrote, so neither loses the other's profiles, keys or removals; where both
// changed one key, the later save wins.
TEST_F(ConfigTest, SaveAppliesOnlyItsOwnChangesToTheFileAsItIsNow) {
  const std::string path = home_.Path(".quorix/config.yaml");
  WriteFile(path,
            "default: a\nprofiles:\n    a:\n        endpoint: api.a\n        tenant-id: t\n"
            "    gone:\n        endpoint: api.gone\n");
  LoadedRun first = LoadedRun::Load();
  LoadedRun second = LoadedRun::Load();

  ASSERT_TRUE(CreateProfile(first.Model(), "one"));
  first.Get("a").parent_id = "project-1";
  first.Get("a").tenant_id = "t-1";
  ASSERT_THAT(DeleteProfile(first.Model(), "gone"), IsOk());
  ASSERT_THAT(first.Save(), IsOk());

  ASSERT_TRUE(CreateProfile(second.Model(), "two"));
  second.Get("a").endpoint = "api.a2";
  second.Get("a").tenant_id = "t-2";
  ASSERT_THAT(SetDefaultProfile(second.Model(), "two"), IsOk());
  ASSERT_THAT(second.Save(), IsOk());

  EXPECT_EQ(ReadFile(path),
            "default: two\nprofiles:\n    a:\n        endpoint: api.a2\n"
            "        parent-id: project-1\n        tenant-id: t-2\n    one: {}\n    two: {}\n");

  // A profile another run removed stays removed unless this one changed it.
  LoadedRun third = LoadedRun::Load();
  LoadedRun fourth = LoadedRun::Load();
  ASSERT_THAT(DeleteProfile(third.Model(), "one"), IsOk());
  ASSERT_THAT(DeleteProfile(third.Model(), "a"), IsOk());
  ASSERT_THAT(third.Save(), IsOk());
  fourth.Get("a").parent_id = "project-4";
  ASSERT_THAT(fourth.Save(), IsOk());
  EXPECT_EQ(ReadFile(path),
            "default: two\nprofiles:\n    a:\n        endpoint: api.a2\n"
            "        parent-id: project-4\n        tenant-id: t-2\n    two: {}\n");

  // A save with nothing new leaves what others wrote since.
  ASSERT_THAT(first.Save(), IsOk());
  EXPECT_THAT(ReadFile(path), HasSubstr("default: two\n"));
  EXPECT_THAT(ReadFile(path), HasSubstr("tenant-id: t-2\n"));
}

// A save reads the file again under its lock, and decodes it only where it no longer holds
// the text the load read: then the changes apply to the file as it is now, so that nothing
// another writer put there is lost; else they apply to the state loaded, which decoding the
// same text again would only make anew. Either way the same file is written.
TEST_F(ConfigTest, SaveDecodesTheFileAgainOnlyWhereItChangedSinceItWasRead) {
  const std::string path = home_.Path(".quorix/config.yaml");
  const std::string original =
      "default: a\nprofiles:\n    a:\n        endpoint: api.a\n    b:\n        endpoint: api.b\n"
      "    gone: {}\n";
  const std::string edited =
      "default: new\nprofiles:\n    a:\n        endpoint: api.a\n        parent-id: project-1\n"
      "    b:\n        endpoint: api.b\n    new:\n        endpoint: api.new\n";
  struct Case {
    const char* what;
    std::string meanwhile;  // the file as another writer leaves it before the save
    size_t decoded;
    std::string want;
  };
  const Case cases[] = {
      {"left as read", "", 0, edited},
      {"the same text written anew", original, 0, edited},
      {"the same profiles written otherwise",
       "default: a\nprofiles:\n  a: {endpoint: api.a}\n  b: {endpoint: api.b}\n  gone: {}\n", 1,
       edited},
      {"one byte changed, the size kept",
       "default: a\nprofiles:\n    a:\n        endpoint: api.a\n    b:\n        endpoint: api.c\n"
       "    gone: {}\n",
       1,
       "default: new\nprofiles:\n    a:\n        endpoint: api.a\n        parent-id: project-1\n"
       "    b:\n        endpoint: api.c\n    new:\n        endpoint: api.new\n"},
      {"another writer's profile and key", original + "    other:\n        tenant-id: t-other\n", 1,
       "default: new\nprofiles:\n    a:\n        endpoint: api.a\n        parent-id: project-1\n"
       "    b:\n        endpoint: api.b\n    new:\n        endpoint: api.new\n"
       "    other:\n        tenant-id: t-other\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, original);
    LoadedRun run = LoadedRun::Load();
    if (!c.meanwhile.empty()) WriteFile(path, c.meanwhile);
    ASSERT_TRUE(CreateProfile(run.Model(), "new"));
    run.Get("new").endpoint = "api.new";
    run.Get("a").parent_id = "project-1";
    ASSERT_THAT(DeleteProfile(run.Model(), "gone"), IsOk());
    ASSERT_THAT(SetDefaultProfile(run.Model(), "new"), IsOk());
    const size_t before = vosdk::config::ConfigsDecoded();
    ASSERT_THAT(run.Save(), IsOk());
    EXPECT_EQ(vosdk::config::ConfigsDecoded() - before, c.decoded);
    EXPECT_EQ(ReadFile(path), c.want);

    // A later save of the run has no text of its load to go by: it decodes what it finds.
    run.Get("b").tenant_id = "t-b";
    const size_t again = vosdk::config::ConfigsDecoded();
    ASSERT_THAT(run.Save(), IsOk());
    EXPECT_EQ(vosdk::config::ConfigsDecoded() - again, 1u);
    EXPECT_THAT(ReadFile(path), HasSubstr("        endpoint: api.new\n"));
    EXPECT_THAT(ReadFile(path), HasSubstr("        tenant-id: t-b\n"));
  }
}

// A text the file cannot hold is refused as bad input, naming the key; nothing is written.
TEST_F(ConfigTest, SaveRefusesTextsTheFileCannotHold) {
  const std::string path = home_.Path(".quorix/config.yaml");
  const std::string before = "default: a\nprofiles:\n    a:\n        endpoint: api.a\n";
  WriteFile(path, before);
  struct Case {
    std::string value;
    std::string message;
  };
  for (const Case& c :
       {Case{std::string("x\0y", 3), "profile \"a\": parent-id: the value holds a NUL byte"},
        Case{"x\xc3", "profile \"a\": parent-id: the value is not valid UTF-8"}}) {
    LoadedRun run = LoadedRun::Load();
    run.Get("a").parent_id = c.value;
    Status saved = run.Save();
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().Is<errors::InvalidArgumentError>());
    EXPECT_EQ(saved.error().Message(), c.message);
    EXPECT_EQ(ReadFile(path), before);
  }
}

// The file turned into what cannot be read between the load and the save (another run, an
// editor): the save is refused as a configuration error and leaves the file byte for byte,
// since a rewrite from the loaded profiles would lose whatever the file now holds.
TEST_F(ConfigTest, SaveRefusesAFileThatTurnedUnreadableSinceItWasRead) {
  const std::string path = home_.Path(".quorix/config.yaml");
  const std::string broken[] = {
      "default: a\nprofiles:\n    a:\n        endpoint: \"api.a\n    b:\n        endpoint: api.b\n",
      "default: a\nprofiles:\n    a:\n        endpoint: api.a\n    a:\n        endpoint: api.b\n",
      "default: a\nprofiles:\n    base: &b {endpoint: api.b}\n    a: {<<: *b}\n",
      "profiles: [\n",
  };
  for (const std::string& text : broken) {
    SCOPED_TRACE(text);
    WriteFile(path, "default: a\nprofiles:\n    a:\n        endpoint: api.a\n");
    LoadedRun run = LoadedRun::Load();
    WriteFile(path, text);
    run.Get("a").parent_id = "project-1";
    Status saved = run.Save();
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().Is<vosdk::config::ConfigError>()) << saved.error().Message();
    EXPECT_THAT(saved.error().Message(), HasSubstr("line "));
    EXPECT_EQ(ReadFile(path), text);
  }
}

TEST_F(ConfigTest, ListProfilesAndAPreloadedReaderSharesTheModel) {
  WriteFile(home_.Path(".quorix/config.yaml"), "default: a\nprofiles:\n    a: {}\n    b: {}\n");
  auto names = ListProfiles(CallContext(), {}, log::Logger());
  ASSERT_TRUE(names);
  EXPECT_THAT(*names, UnorderedElementsAre("a", "b"));
  EXPECT_THAT(ListProfiles(CallContext(), {.config_path = home_.Path("none.yaml")}, log::Logger()),
              IsErrorKind<vosdk::config::MissingConfigError>());

  // The profile about to be created is not in the file yet: the load fails, the model stays.
  auto reader = NewReader({.profile = "c"});
  EXPECT_THAT(Load(*reader, CallContext()), Not(IsOk()));
  EXPECT_TRUE(reader->GetConfig()->HasProfile("a"));
  auto twin = NewReader({.profile = "c"}, std::nullopt, reader->GetConfig());
  ASSERT_TRUE(CreateProfile(*reader->GetConfig(), "c"));
  // The twin selects the flags' profile from the shared model without reading the file.
  std::filesystem::remove(home_.Path(".quorix/config.yaml"));
  ASSERT_THAT(Load(*twin, CallContext()), IsOk());
  EXPECT_EQ(twin->CurrentProfileName(), "c");
  EXPECT_EQ(twin->GetConfig(), reader->GetConfig());
}

}  // namespace
}  // namespace quorix::cli::config
