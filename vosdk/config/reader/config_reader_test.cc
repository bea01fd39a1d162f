#include "vosdk/config/reader/config_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/config/reader/testing/reader_test_util.h"

namespace vosdk::config::reader {
namespace {

using config::testing::ReadFile;
using config::testing::ScopedEnv;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ReaderTest;

constexpr char kTwoProfiles[] =
    "default: prod\n"
    "profiles:\n"
    "  prod:\n"
    "    endpoint: prod.example.net\n"
    "    parent-id: project-prod\n"
    "    tenant-id: tenant-1\n"
    "    auth-type: federation\n"
    "  dev:\n"
    "    endpoint: dev.example.net\n";

TEST_F(ReaderTest, TheProfileComesFromTheOptionTheEnvironmentOrTheFile) {
  WriteConfig(kTwoProfiles);
  struct Case {
    const char* option;
    const char* env;
    std::string want;
  };
  for (const Case& c : {Case{nullptr, nullptr, "prod"}, Case{nullptr, "dev", "dev"},
                        Case{nullptr, "  dev \t", "dev"}, Case{nullptr, "   ", "prod"},
                        Case{"prod", "dev", "prod"}, Case{"dev", nullptr, "dev"}}) {
    ScopedEnv env("QUORIX_PROFILE", c.env);
    auto reader = Make();
    if (c.option) reader->SetOptions({WithProfileName(c.option)});
    ASSERT_THAT(reader->Load({}), IsOk());
    EXPECT_EQ(reader->CurrentProfileName(), c.want)
        << (c.option ? c.option : "-") << "/" << (c.env ? c.env : "-");
  }
  EXPECT_EQ(*ReadFile(ConfigPath()), kTwoProfiles);  // no selection writes the file
}

TEST_F(ReaderTest, ProfileValuesAreAnsweredVerbatim) {
  WriteConfig(kTwoProfiles);
  auto reader = Make();
  EXPECT_EQ(reader->CurrentProfileName(), "");
  EXPECT_EQ(reader->Endpoint(), "");
  ASSERT_THAT(reader->LoadIfNeeded({}), IsOk());
  EXPECT_EQ(reader->Endpoint(), "prod.example.net");
  EXPECT_EQ(reader->ParentID(), "project-prod");
  EXPECT_EQ(reader->TenantID(), "tenant-1");
  EXPECT_EQ(reader->GetAuthType(), "federation");
  EXPECT_EQ(reader->GetConfig()->profiles.size(), 2u);
  EXPECT_EQ(*reader->GetConfigPath(), ConfigPath());

  auto dev = Make({WithProfileName("dev")});
  ASSERT_THAT(dev->Load({}), IsOk());
  EXPECT_EQ(dev->ParentID(), "");
  EXPECT_EQ(dev->TenantID(), "");
}

TEST_F(ReaderTest, TheEndpointVariableOverridesAnyProfile) {
  WriteConfig(kTwoProfiles);
  ScopedEnv env("QUORIX_ENDPOINT", " custom.example.net:443 ");
  auto reader = Make();
  ASSERT_THAT(reader->Load({}), IsOk());
  EXPECT_EQ(reader->Endpoint(), "custom.example.net:443");
  EXPECT_EQ(reader->CurrentProfileName(), "prod");
  EXPECT_EQ(reader->ParentID(), "project-prod");
}

TEST_F(ReaderTest, LoadIfNeededLoadsOnceButRetriesAfterAFailure) {
  WriteConfig("profiles:\n  a: {}\n  b: {}\n");
  auto reader = Make();
  EXPECT_THAT(reader->LoadIfNeeded({}), IsErrorKind<GetProfileError>());
  WriteConfig("default: b\nprofiles:\n  a: {}\n  b: {}\n");
  ASSERT_THAT(reader->LoadIfNeeded({}), IsOk());
  EXPECT_EQ(reader->CurrentProfileName(), "b");
  WriteConfig("default: a\nprofiles:\n  a: {}\n");
  ASSERT_THAT(reader->LoadIfNeeded({}), IsOk());
  EXPECT_EQ(reader->CurrentProfileName(), "b");
  EXPECT_THAT(logs->Matching("configuration already loaded, skipping"), ::testing::SizeIs(1));
  // Load itself always reads again.
  ASSERT_THAT(reader->Load({}), IsOk());
  EXPECT_EQ(reader->CurrentProfileName(), "a");
  EXPECT_THAT(metrics->Events(), ElementsAre("ConfigLoad file error", "ConfigLoad file success",
                                             "ConfigLoad file success"));
}

TEST_F(ReaderTest, APreloadedConfigurationIsUsedAndNeverTouched) {
  auto config = std::make_shared<Config>(NewConfig());
  config->profiles["mem"] =
      std::make_shared<Profile>(Profile{.name = "mem", .endpoint = "mem.example.net"});
  const Config before = *config;
  auto reader = Make({WithPath(home.Path("nowhere/config.yaml")), WithPreloadedConfig(config)});
  ASSERT_THAT(reader->Load({}), IsOk());
  EXPECT_EQ(reader->Endpoint(), "mem.example.net");
  EXPECT_EQ(reader->GetConfig(), config);
  EXPECT_EQ(config->default_profile, before.default_profile);
  EXPECT_EQ(config->profiles.size(), 1u);
  EXPECT_THAT(logs->Matching("loading config"), IsEmpty());
  EXPECT_THAT(logs->Matching("config is preloaded, skipping file load"), ::testing::SizeIs(1));
  EXPECT_THAT(metrics->Events(), ElementsAre("ConfigLoad preloaded success"));
}

// The text handed on with the record is the one it is the decoding of, and only that: once,
// and never for a record a file's reading alone did not make.
TEST_F(ReaderTest, TheFileTextIsHandedOnOnceWithTheRecordItMade) {
  WriteConfig(kTwoProfiles);
  auto reader = Make();
  ASSERT_THAT(reader->Load({}), IsOk());
  EXPECT_EQ(reader->TakeFileText(), std::optional<std::string>(kTwoProfiles));
  EXPECT_EQ(reader->TakeFileText(), std::nullopt);

  // A second load decodes onto what the first read: the record is no one text's.
  auto twice = Make();
  ASSERT_THAT(twice->Load({}), IsOk());
  ASSERT_THAT(twice->Load({}), IsOk());
  EXPECT_EQ(twice->TakeFileText(), std::nullopt);

  // A profile the file does not have fails the load, not the reading.
  const char kNoDefault[] = "profiles:\n  a: {}\n  b: {}\n";
  WriteConfig(kNoDefault);
  auto unselected = Make();
  EXPECT_THAT(unselected->Load({}), IsErrorKind<GetProfileError>());
  EXPECT_EQ(unselected->TakeFileText(), std::optional<std::string>(kNoDefault));

  WriteConfig("profiles: [\n");
  auto broken = Make();
  EXPECT_FALSE(broken->Load({}));
  EXPECT_EQ(broken->TakeFileText(), std::nullopt);

  auto preloaded = Make({WithPreloadedConfig(std::make_shared<Config>(NewConfig()))});
  (void)preloaded->Load({});
  EXPECT_EQ(preloaded->TakeFileText(), std::nullopt);
}

TEST_F(ReaderTest, LoadFailures) {
  struct Case {
    std::optional<std::string> file;  // none: no file
    const char* profile;
    std::string message;
  };
  const std::string path = ConfigPath();
  for (const Case& c : std::vector<Case>{
           {std::nullopt, nullptr,
            "missing configuration: open " + path + ": no such file or directory"},
           {"", nullptr, "config: get profile: no profile configured"},
           {"", "x", "get profile: unknown profile \"x\""},
           {"profiles:\n  a: {}\n  b: {}\n", nullptr,
            "config: get profile: malformed configuration: default profile is empty"},
           {"default: gone\nprofiles:\n  a: {}\n", nullptr,
            "config: get profile: unknown profile \"gone\""},
           {"profiles:\n  a: {}\n", "b", "get profile: unknown profile \"b\""},
           {"profiles:\n  a:\n", nullptr, "get profile: no profile found"},
           {"profiles:\n  a:\n    endpoint: [x]\n", nullptr,
            "config: yaml: line 3: endpoint: cannot decode a sequence into a string"},
       }) {
    std::filesystem::remove(path);
    if (c.file) WriteConfig(*c.file);
    auto reader =
        Make(c.profile ? std::vector<std::shared_ptr<const Option>>{WithProfileName(c.profile)}
                       : std::vector<std::shared_ptr<const Option>>{});
    quorix::Status s = reader->Load({});
    EXPECT_THAT(s, IsErrorWithMessage(c.message)) << (c.file ? *c.file : "<none>");
    EXPECT_EQ(reader->CurrentProfileName(), "");
  }
}

TEST_F(ReaderTest, DamagedFilesGiveTheReadersErrorNeverACrash) {
  for (std::string text :
       {std::string("\x01\x02\xff\xfe: [\n"), std::string(100000, '['),
        std::string("{a: ", 4) + std::string(50000, '{'), std::string("\0\0\0", 3),
        std::string("profiles: &a [*a]\n"), std::string("default: !!binary AAA=\n")}) {
    WriteConfig(text);
    quorix::Status s = Make()->Load({});
    ASSERT_FALSE(s);
    EXPECT_THAT(s, IsErrorKind<ConfigError>()) << s.error().Message();
  }
}

// A file that a killed write in place left torn, its copy beside it: the reader's error
// names the copy and what to do, for a file that cannot be parsed and one that cannot be
// read alike, and stays a configuration error.
TEST_F(ReaderTest, AFileAKilledWriteToreNamesTheCopyItLeft) {
  // A writer that is gone: no process has pid 2^22 + 1, above any pid_max.
  const std::string copy = ConfigPath() + ".bak-4194305-0123456789abcdef";
  struct Case {
    const char* name;
    std::string torn;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{
           {"cannot be parsed", "profiles:\n  prod: {endpoint: prod.exa", "config: yaml: "},
           {"cannot be read", std::string(17 << 20, 'x'), "config: read " + ConfigPath()},
       }) {
    SCOPED_TRACE(c.name);
    WriteConfig(c.torn);
    config::testing::WriteFile(copy, kTwoProfiles);
    quorix::Status s = Make()->Load({});
    ASSERT_FALSE(s);
    EXPECT_THAT(s, IsErrorKind<ConfigError>());
    EXPECT_THAT(s.error().Message(), ::testing::StartsWith(c.says));
    EXPECT_THAT(
        s.error().Message(),
        HasSubstr("; an earlier write of " + ConfigPath() +
                  " was cut short, and its content before that write is kept in " + copy + ":"));
  }
}

TEST_F(ReaderTest, ErrorKindsTellMissingFromBrokenFromUnknownProfile) {
  auto missing = Make()->Load({});
  EXPECT_THAT(missing, IsErrorKind<MissingConfigError>());
  EXPECT_THAT(missing, Not(IsErrorKind<ConfigError>()));

  std::filesystem::create_directories(ConfigPath());  // a directory where the file belongs
  quorix::Status dir = Make()->Load({});
  EXPECT_THAT(dir, IsErrorKind<ConfigError>());
  EXPECT_THAT(dir, Not(IsErrorKind<MissingConfigError>()));
  EXPECT_THAT(dir, IsErrorWithMessage("config: read " + ConfigPath() +
                                      ": not a regular file but a directory"));
  std::filesystem::remove(ConfigPath());

  WriteConfig("profiles:\n  a: {}\n  b: {}\n");
  quorix::Status named = Make({WithProfileName("c")})->Load({});
  EXPECT_THAT(named, IsErrorKind<GetProfileError>());
  EXPECT_THAT(named, Not(IsErrorKind<ConfigError>()));
  EXPECT_THAT(named.error().As<GetProfileError>()->AvailableProfiles(),
              ::testing::UnorderedElementsAre("a", "b"));
}

TEST_F(ReaderTest, AnEmptyFileIsNotAMissingOne) {
  auth::testing::HttpTestServer metadata(
      [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
  probe.token_endpoint = metadata.Url("/v1/iam/sa/token");
  WriteConfig("");
  EXPECT_THAT(Make()->Load({}), IsErrorKind<ConfigError>());
  EXPECT_EQ(metadata.RequestCount(), 0);
}

TEST_F(ReaderTest, AConfigurationPathOptionIsUsed) {
  config::testing::WriteFile(home.Path("elsewhere.yaml"), "profiles:\n  other:\n    endpoint: o\n");
  auto reader = Make({WithPath(home.Path("elsewhere.yaml"))});
  ASSERT_THAT(reader->Load({}), IsOk());
  EXPECT_EQ(reader->CurrentProfileName(), "other");
  EXPECT_EQ(*reader->GetConfigPath(), home.Path("elsewhere.yaml"));
}

TEST_F(ReaderTest, ForeignOptionsAreIgnored) {
  WriteConfig(kTwoProfiles);
  auto reader = Make({std::make_shared<Option>()});
  reader->SetOptions({std::make_shared<Option>(), nullptr});
  ASSERT_THAT(reader->Load({}), IsOk());
  EXPECT_EQ(reader->CurrentProfileName(), "prod");
}

TEST_F(ReaderTest, TheLoadIsLoggedStepByStep) {
  WriteConfig(kTwoProfiles);
  ScopedEnv profile("QUORIX_PROFILE", "dev");
  ScopedEnv endpoint("QUORIX_ENDPOINT", "e.example.net");
  ASSERT_THAT(Make()->Load({}), IsOk());
  EXPECT_THAT(
      logs->Lines(),
      ElementsAre(
          "level=DEBUG msg=\"loading config\" path=" + ConfigPath(),
          "level=DEBUG msg=\"will load custom endpoint from environment variable\" "
          "env=QUORIX_ENDPOINT",
          "level=DEBUG msg=\"overriding profile endpoint with custom endpoint\" "
          "endpoint=e.example.net",
          "level=DEBUG msg=\"will load profile from environment variable\" env=QUORIX_PROFILE",
          "level=DEBUG msg=\"loading specified profile\" profile=dev",
          HasSubstr("level=DEBUG msg=\"loaded profile\" profile.name=dev "
                    "profile.endpoint=dev.example.net")));
}

}  // namespace
}  // namespace vosdk::config::reader
