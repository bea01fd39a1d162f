#include "cli/app/updatecheck/check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "base/fs/file_kinds.h"
#include "base/testing/error_matchers.h"
#include "cli/app/updatecheck/release.h"
#include "cli/runtime/statefile/state_file.h"
#include "tests/fakerelease/fake_release_server.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::updatecheck {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using tests::fakerelease::FakeReleaseServer;
using vosdk::config::testing::FileMode;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

// Log lines kept in memory; records may come from the check's own thread.
class Lines : public log::Handler {
 public:
  bool Enabled(log::Level) const override { return true; }
  void Handle(const log::Record& r) override {
    std::lock_guard lock(mu_);
    lines_.push_back(log::FormatRecord(r, false));
  }
  std::vector<std::string> Get() const {
    std::lock_guard lock(mu_);
    return lines_;
  }
  bool Has(std::string_view part) const {
    for (const std::string& l : Get()) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::string> lines_;
};

class CheckTest : public ::testing::Test {
 protected:
  CheckTest() : lines_(std::make_shared<Lines>()), logger_(lines_) {
    WriteFile(home_.Path("bin/quorix"), "binary");
    env_.executable = [this]() -> Result<std::string> { return home_.Path("bin/quorix"); };
    env_.base_url = [this]() -> Result<std::string> { return server_.BaseURL(); };
    env_.current_version = [](std::optional<Error>*) { return std::string("0.12.295"); };
  }

  std::string CachePath() const { return home_.Path(".quorix/.last_check_update.yaml"); }
  void WriteLastCheck(std::chrono::seconds age) {
    Cache cache(DefaultCachePath);
    cache.LastCheck = std::chrono::time_point_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now() - age);
    ASSERT_THAT(cache.Save(), IsOk());
  }

  TempHome home_;
  FakeReleaseServer server_;
  std::shared_ptr<Lines> lines_;
  log::Logger logger_;
  CheckEnv env_;
};

TEST_F(CheckTest, FirstCheckWritesTheCacheAndComparesTheStableText) {
  struct Case {
    std::string stable;
    CheckResult want;
  } cases[] = {
      {"0.12.296\n", {true, "0.12.296"}},
      {"  0.12.295 \r\n", {false, ""}},
      // Any difference counts: an older published version still asks for an update.
      {"0.12.1", {true, "0.12.1"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(CachePath());
    server_.SetFile("/cli/release/stable", c.stable);
    auto result = Check(vosdk::conn::CallContext(), logger_, false, env_);
    ASSERT_THAT(result, IsOk()) << c.stable;
    EXPECT_EQ(*result, c.want) << c.stable;
    EXPECT_EQ(FileMode(CachePath()), 0600u);
    auto cache = ReadCache(logger_);
    EXPECT_GT(cache.LastCheck, statefile::Now() - std::chrono::minutes(1));
  }
  EXPECT_TRUE(lines_->Has("msg=\"stable version\" version=0.12.296"));
  const auto requests = server_.Requests();
  ASSERT_THAT(requests, SizeIs(3));
  EXPECT_THAT(requests[0].user_agent, ::testing::StartsWith("quorix-cli/"));
  EXPECT_THAT(requests[0].user_agent, ::testing::EndsWith(" (update-check)"));
}

TEST_F(CheckTest, TheDailyLimitHoldsUnlessForcedOrTheVersionIsUnknown) {
  server_.SetFile("/cli/release/stable", "0.12.296");
  WriteLastCheck(std::chrono::hours(23));
  auto skipped = Check(vosdk::conn::CallContext(), logger_, false, env_);
  ASSERT_THAT(skipped, IsOk());
  EXPECT_FALSE(skipped->outdated);
  EXPECT_THAT(server_.Requests(), IsEmpty());
  EXPECT_TRUE(lines_->Has("skip the latest version check"));

  auto forced = Check(vosdk::conn::CallContext(), logger_, true, env_);
  ASSERT_THAT(forced, IsOk());
  EXPECT_TRUE(forced->outdated);
  EXPECT_THAT(server_.Requests(), SizeIs(1));

  WriteLastCheck(std::chrono::hours(23));
  CheckEnv unknown = env_;
  unknown.current_version = [](std::optional<Error>* e) {
    *e = Error("Unknown version");
    return std::string("unknown");
  };
  auto checked = Check(vosdk::conn::CallContext(), logger_, false, unknown);
  ASSERT_THAT(checked, IsOk());
  EXPECT_EQ(checked->update_to, "0.12.296");
  EXPECT_TRUE(lines_->Has("failed to get current version"));

  WriteLastCheck(std::chrono::hours(24) + std::chrono::seconds(1));
  EXPECT_THAT(Check(vosdk::conn::CallContext(), logger_, false, env_), IsOk());
  EXPECT_THAT(server_.Requests(), SizeIs(3));
}

TEST_F(CheckTest, UnreadableCacheCountsAsNoCheckAndIsRewritten) {
  WriteFile(CachePath(), "last_check: [not a time\n");
  server_.SetFile("/cli/release/stable", "0.12.295");
  ASSERT_THAT(Check(vosdk::conn::CallContext(), logger_, false, env_), IsOk());
  EXPECT_TRUE(lines_->Has("failed to read update-check cache file"));
  EXPECT_THAT(*ReadFile(CachePath()), ::testing::StartsWith("last_check: 20"));
  EXPECT_THAT(server_.Requests(), SizeIs(1));
}

// The cache is a state file, read within that kind's bound (64 KiB), not the far larger
// one of a configuration: a valid cache of an hour ago padded past the bound is not read
// (it counts as no check, whose save then refuses the file too, before any query);
// padded up to the bound, it is read and the day's check is skipped.
TEST_F(CheckTest, ACacheLargerThanAStateFileIsNotRead) {
  server_.SetFile("/cli/release/stable", "0.12.295");
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over ? "past the bound" : "at the bound");
    WriteLastCheck(std::chrono::hours(1));
    std::string text = *ReadFile(CachePath());
    const size_t bound = quorix::fs::kStateFile.max_bytes;
    text += "# " + std::string(bound - text.size() - 3 + (over ? 1 : 0), 'x') + "\n";
    ASSERT_EQ(text.size(), over ? bound + 1 : bound);
    WriteFile(CachePath(), text);
    auto checked = Check(vosdk::conn::CallContext(), logger_, false, env_);
    EXPECT_EQ(lines_->Has("failed to read update-check cache file"), over);
    if (over) {
      EXPECT_THAT(checked, IsErrorWithMessage(HasSubstr("larger than 64 KiB")));
    } else {
      ASSERT_THAT(checked, IsOk());
      EXPECT_FALSE(checked->outdated);
      EXPECT_TRUE(lines_->Has("skip the latest version check"));
    }
    EXPECT_THAT(server_.Requests(), IsEmpty());
    EXPECT_EQ(*ReadFile(CachePath()), text);
  }
}

TEST_F(CheckTest, FailedStableRequestStillCountsAsTheDaysCheck) {
  server_.SetAnswer("/cli/release/stable", {404, "gone"});
  auto result = Check(vosdk::conn::CallContext(), logger_, false, env_);
  EXPECT_THAT(result, IsErrorWithMessage("request failed with status 404"));
  EXPECT_TRUE(lines_->Has("failed to get a stable version"));
  ASSERT_THAT(Check(vosdk::conn::CallContext(), logger_, false, env_), IsOk());
  EXPECT_THAT(server_.Requests(), SizeIs(1));
}

// A release host may hand the stable text to another host: redirections are followed, a
// relative one against the URL it came from, within the release URL rule and the limit.
TEST_F(CheckTest, StableVersionFollowsRedirectionsWithinTheRules) {
  FakeReleaseServer mirror;
  mirror.SetFile("/mirror/stable", "0.12.297\n");
  const std::string stable_url = server_.BaseURL() + "stable";
  const std::string mirror_port = mirror.Origin().substr(mirror.Origin().rfind(':') + 1);
  struct Case {
    std::string location;
    std::string want;  // the version, or the error's text
  } cases[] = {
      {"moved/stable", "0.12.296"},
      {"http://localhost:" + mirror_port + "/mirror/stable", "0.12.297"},
      // A loop ends at the limit.
      {"/cli/release/stable",
       "making request fail: GET \"" + stable_url + "\": stopped after 10 redirects"},
      // Plain http only on loopback, for every hop as for the base.
      {"http://releases.example/cli/release/stable",
       "making request fail: GET \"" + stable_url +
           "\": redirect refused: release URL \"http://releases.example/cli/release/stable\" is "
           "not an https URL"},
  };
  server_.SetFile("/cli/release/moved/stable", "0.12.296");
  for (const Case& c : cases) {
    server_.SetRedirect("/cli/release/stable", c.location);
    auto got = GetStableVersion(vosdk::conn::CallContext(), logger_, env_);
    EXPECT_EQ(got ? *got : got.error().Message(), c.want) << c.location;
  }
  EXPECT_THAT(mirror.Requests(), SizeIs(1));
}

TEST_F(CheckTest, StableVersionOverHttpsNeverRedirectsToHttp) {
  FakeReleaseServer tls({.tls = true});
  env_.base_url = [&]() -> Result<std::string> { return tls.BaseURL(); };
  env_.client = vosdk::http::NewClient(vosdk::conn::ProxyRule(Environment()),
                                       ReleaseClientOptions(testing::TestCA().ca_path));
  tls.SetRedirect("/cli/release/stable", tls.Origin() + "/other/stable", 301);
  tls.SetFile("/other/stable", "0.12.296");
  EXPECT_EQ(GetStableVersion(vosdk::conn::CallContext(), logger_, env_).value_or("error"),
            "0.12.296");

  server_.SetFile("/cli/release/stable", "0.12.299");
  tls.SetRedirect("/cli/release/stable", server_.BaseURL() + "stable");
  EXPECT_THAT(Check(vosdk::conn::CallContext(), logger_, true, env_),
              IsErrorWithMessage("making request fail: GET \"" + tls.BaseURL() +
                                 "stable\": redirect to \"" + server_.BaseURL() +
                                 "stable\" refused: it leaves https"));
  EXPECT_THAT(server_.Requests(), IsEmpty());
}

TEST_F(CheckTest, OversizedStableTextIsRefused) {
  server_.SetFile("/cli/release/stable", std::string(kMaxStableVersionBytes + 1, '1'));
  EXPECT_THAT(GetStableVersion(vosdk::conn::CallContext(), logger_, env_),
              IsErrorWithMessage("stable version text is longer than 4096 bytes"));
  server_.SetFile("/cli/release/stable", std::string(kMaxStableVersionBytes, '1'));
  EXPECT_THAT(GetStableVersion(vosdk::conn::CallContext(), logger_, env_), IsOk());
}

TEST_F(CheckTest, CacheThatCannotBeWrittenStopsTheCheckBeforeAnyQuery) {
  WriteFile(home_.Path(".quorix"), "a file where the directory should be");
  EXPECT_FALSE(Check(vosdk::conn::CallContext(), logger_, false, env_));
  EXPECT_TRUE(lines_->Has("failed to save update cache"));
  EXPECT_THAT(server_.Requests(), IsEmpty());
}

TEST_F(CheckTest, ExecutableThatCannotBeResolvedIsAnError) {
  env_.executable = [this]() -> Result<std::string> { return home_.Path("bin/missing"); };
  EXPECT_THAT(Check(vosdk::conn::CallContext(), logger_, false, env_),
              IsErrorWithMessage(HasSubstr("resolve CLI executable: ")));
}

TEST(CallsiteTest, NamesTheCommandOrTheDefault) {
  vosdk::conn::CallContext ctx;
  EXPECT_EQ(OriginCallsite(ctx), "update-check");
  EXPECT_EQ(OriginCallsite(WithOriginCallsite(ctx, "")), "update-check");
  EXPECT_EQ(OriginCallsite(WithBackgroundOriginCallsite(ctx, "quorix compute instance get")),
            "update-check-background cmd/quorix-compute-instance-get");
  EXPECT_EQ(OriginCallsite(WithBackgroundOriginCallsite(ctx, "")), "update-check-background");
}

TEST(WarningTest, NamesBothVersionsAndTheUpdateCommand) {
  auto w = NewVersionAvailableWarning("0.12.295", "0.12.296");
  EXPECT_EQ(w.target(), quorix::common::v1::Warning::TARGET_CLI);
  EXPECT_EQ(w.code(), quorix::common::v1::Warning::CODE_DEPRECATED_TOOL_VERSION);
  EXPECT_EQ(w.path(), "quorix.cli.new_version_available");
  EXPECT_EQ(w.summary(),
            "There is a new quorix version '0.12.296' available. Current version is '0.12.295'.");
  EXPECT_EQ(
      w.details(),
      "You can install it by running the following command in your shell:\n$ quorix update\n");
  EXPECT_EQ(w.summary_fallback(), "");
  EXPECT_EQ(w.details_fallback(), "");
}

TEST(ReleaseTest, BaseURLMustBeHttpsOrLoopback) {
  struct Case {
    std::string base;
    std::string want;  // empty: refused
  } cases[] = {
      {"https://r.example/cli/release/", "https://r.example/cli/release/"},
      {"https://r.example/cli/release", "https://r.example/cli/release/"},
      {"http://127.0.0.1:8080/cli/release/", "http://127.0.0.1:8080/cli/release/"},
      {"http://localhost/cli/release/", "http://localhost/cli/release/"},
      {"http://[::1]:99/cli/release/", "http://[::1]:99/cli/release/"},
      {"http://r.example/cli/release/", ""},
      {"http://127.0.0.1.evil.example/cli/release/", ""},
      {"http://127.0.0.1@r.example/cli/release/", ""},
      {"ftp://r.example/cli/release/", ""},
      {"https:///cli/release/", ""},
  };
  for (const Case& c : cases) {
    auto got = ValidateReleaseBaseURL(c.base);
    if (c.want.empty()) {
      EXPECT_FALSE(got) << c.base;
    } else {
      EXPECT_EQ(got.value_or("error"), c.want) << c.base;
    }
  }
}

TEST(ReleaseTest, ReleaseURLsOfRedirectionsAreHttpsOrLoopback) {
  for (const char* ok : {"https://r.example/x", "http://127.0.0.1:9/x", "http://LOCALHOST/x",
                         "http://[::1]:9/x", "http://127.200.0.1/x"}) {
    EXPECT_THAT(CheckReleaseURL(*vosdk::http::ParseUrl(ok)), IsOk()) << ok;
  }
  for (const char* bad : {"http://r.example/x", "http://127.0.0.1.evil.example/x",
                          "http://10.0.0.1/x", "http://[::2]/x"}) {
    EXPECT_THAT(CheckReleaseURL(*vosdk::http::ParseUrl(bad)),
                IsErrorWithMessage(HasSubstr("is not an https URL")))
        << bad;
  }
}

TEST(ReleaseTest, BinaryURLTakesOnlyPlainVersionTexts) {
  const std::string base = "https://r.example/cli/release/";
  EXPECT_EQ(BinaryURL(base, "0.12.296-rc.1+b7").value_or(""),
            base + "0.12.296-rc.1+b7/" + std::string(ReleaseOS()) + "/" +
                std::string(ReleaseArch()) + "/quorix");
  for (const char* bad : {"", ".", "..", "../../evil", "1.0/x", "1.0?x", "1.0#x", "1 0", "1.0\n"}) {
    EXPECT_THAT(BinaryURL(base, bad), IsErrorWithMessage(HasSubstr("invalid version"))) << bad;
  }
  EXPECT_NE(ReleaseArch(), "amd64");
}

// A Homebrew tree in a temporary directory: the executable under Cellar or Caskroom and
// a `brew` script that records its arguments and environment and answers canned output.
class HomebrewTest : public ::testing::Test {
 protected:
  std::string MakeTree(std::string_view kind, std::string_view stdout_text, int status,
                       std::string_view extra = "") {
    const std::string exe = home_.Path(std::string(kind) + "/quorix/0.12.295/bin/quorix");
    WriteFile(exe, "binary");
    const std::string brew = home_.Path("bin/brew");
    WriteFile(home_.Path("answer.json"), stdout_text);
    WriteFile(brew,
              "#!/bin/sh\n"
              "echo \"$@\" > \"" +
                  home_.Path("args") +
                  "\"\n"
                  "echo \"$HOMEBREW_NO_AUTO_UPDATE\" > \"" +
                  home_.Path("env") + "\"\n" + std::string(extra) + "cat \"" +
                  home_.Path("answer.json") +
                  "\"\n"
                  "exit " +
                  std::to_string(status) + "\n");
    ::chmod(brew.c_str(), 0755);
    return exe;
  }

  TempHome home_;
};

TEST_F(HomebrewTest, DetectsFormulaAndCaskTrees) {
  const std::string exe = MakeTree("Cellar", "{}", 0);
  auto formula = DetectHomebrew(exe, Environment());
  ASSERT_TRUE(formula);
  EXPECT_EQ(formula->kind, HomebrewKind::kFormula);
  EXPECT_EQ(formula->prefix, home_.Dir());
  EXPECT_EQ(formula->brew, home_.Path("bin/brew"));
  auto cask = DetectHomebrew("/opt/homebrew/Caskroom/quorix/0.12.295/quorix", Environment());
  ASSERT_TRUE(cask);
  EXPECT_EQ(cask->kind, HomebrewKind::kCask);
  EXPECT_EQ(cask->prefix, "/opt/homebrew");
  for (const char* other : {"/usr/local/bin/quorix", "/opt/Cellar/other/1/bin/quorix",
                            "/quorix/bin/quorix", "quorix", "/Cellar/quorix"}) {
    EXPECT_FALSE(DetectHomebrew(other, Environment())) << other;
  }
}

// A tree without its own brew takes the one along PATH, from absolute folders only: a brew
// in the working folder's "bin" is no Homebrew's.
TEST_F(HomebrewTest, ABrewElsewhereIsFoundInAbsoluteFoldersOfPathOnly) {
  const std::string planted = home_.Path("bin/brew");
  WriteFile(planted, "#!/bin/sh\n");
  ::chmod(planted.c_str(), 0755);
  const std::string exe = "/opt/homebrew/Caskroom/quorix/0.12.295/quorix";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(home_.Dir());
  const auto relative = DetectHomebrew(exe, Environment::Of({{"PATH", "bin:/usr/bin"}}));
  const auto absolute = DetectHomebrew(exe, Environment::Of({{"PATH", home_.Path("bin")}}));
  std::filesystem::current_path(before);
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->brew, "/opt/homebrew/bin/brew");
  ASSERT_TRUE(absolute);
  EXPECT_EQ(absolute->brew, planted);
}

TEST_F(HomebrewTest, OutdatedAnswersDecideTheResult) {
  struct Case {
    std::string json;
    int status;
    std::string want;  // "outdated:<v>", "current" or an error text
  } cases[] = {
      {R"({"formulae":[{"name":"quorix","current_version":"0.12.296","pinned":false}],"casks":[]})",
       1, "outdated:0.12.296"},
      {R"({"formulae":[{"name":"tap/quorix/quorix","current_version":"0.12.296"}],"casks":[]})", 1,
       "outdated:0.12.296"},
      {R"({"formulae":[{"name":"quorix","current_version":"0.12.296","pinned":true}],"casks":[]})",
       1, "current"},
      {R"({"formulae":[{"name":"quorix","current_version":""},{"name":"quorixx","current_version":"9"}],"casks":[]})",
       0, "current"},
      {R"({"formulae":[],"casks":[]})", 1, "query Homebrew updates: exit status 1"},
      {R"({"formulae":[]})", 0, "homebrew updates response has no package lists"},
      {R"({"formulae":null,"casks":[]})", 0, "homebrew updates response has no package lists"},
      {"not json", 0, "decode Homebrew updates: invalid JSON"},
      {"{}", 2, "query Homebrew updates: exit status 2"},
  };
  for (const Case& c : cases) {
    const std::string exe = MakeTree("Cellar", c.json, c.status);
    // brew runs in the run's environment, with the variable set here over the run's.
    auto inst = DetectHomebrew(exe, ProcessEnvironment().With("HOMEBREW_NO_AUTO_UPDATE", "0"));
    ASSERT_TRUE(inst);
    auto got = CheckHomebrew(vosdk::conn::CallContext(), *inst);
    std::string text = !got            ? got.error().Message()
                       : got->outdated ? "outdated:" + got->update_to
                                       : "current";
    EXPECT_EQ(text, c.want) << c.json;
  }
  EXPECT_EQ(ReadFile(home_.Path("args")), "outdated --json=v2 --formula quorix\n");
  EXPECT_EQ(ReadFile(home_.Path("env")), "1\n");
}

TEST_F(HomebrewTest, CaskTreeReadsTheCaskList) {
  const std::string exe = MakeTree(
      "Caskroom",
      R"({"formulae":[{"name":"quorix","current_version":"1"}],"casks":[{"name":"quorix","current_version":"2"}]})",
      1);
  auto inst = DetectHomebrew(exe, ProcessEnvironment());
  ASSERT_TRUE(inst);
  auto got = CheckHomebrew(vosdk::conn::CallContext(), *inst);
  ASSERT_THAT(got, IsOk());
  EXPECT_EQ(got->update_to, "2");
  EXPECT_EQ(ReadFile(home_.Path("args")), "outdated --json=v2 --cask quorix\n");
}

TEST_F(HomebrewTest, SlowHomebrewIsKilledAtTheLimit) {
  const std::string exe = MakeTree("Cellar", "{}", 0, "sleep 30\n");
  auto inst = DetectHomebrew(exe, ProcessEnvironment());
  ASSERT_TRUE(inst);
  auto got = CheckHomebrew(vosdk::conn::CallContext(), *inst, std::chrono::milliseconds(200));
  EXPECT_THAT(got, IsErrorWithMessage("query Homebrew updates: context deadline exceeded"));
}

TEST_F(HomebrewTest, CheckOfAHomebrewInstallationAsksHomebrewOnly) {
  const std::string exe = MakeTree(
      "Cellar", R"({"formulae":[{"name":"quorix","current_version":"0.12.296"}],"casks":[]})", 1);
  // The executable is reached through a symbolic link, as Homebrew installs it.
  const std::string link = home_.Path("bin/quorix");
  std::filesystem::create_symlink(exe, link);
  CheckEnv env;
  env.executable = [&]() -> Result<std::string> { return link; };
  env.base_url = []() -> Result<std::string> { return std::string("http://127.0.0.1:1/"); };
  env.current_version = [](std::optional<Error>*) { return std::string("0.12.296"); };
  auto got = Check(vosdk::conn::CallContext(), log::Logger(), true, env);
  ASSERT_THAT(got, IsOk());
  // The current version plays no part: Homebrew said there is a newer one.
  EXPECT_EQ(*got, (CheckResult{true, "0.12.296"}));
}

}  // namespace
}  // namespace quorix::cli::updatecheck
