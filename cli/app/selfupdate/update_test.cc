#include "cli/app/selfupdate/update.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/app/updatecheck/release.h"
#include "cli/core/testing/run_call.h"
#include "tests/buildtree/build_tree.h"
#include "tests/fakerelease/fake_release_server.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::selfupdate {
namespace {

using ::quorix::testing::BuildTreePath;

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using tests::fakerelease::FakeReleaseServer;
using vosdk::config::testing::FileMode;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

// What the program at `path` prints, or "" when it does not run.
std::string RunProgram(const std::string& path) {
  std::FILE* p = ::popen((path + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return "";
  std::string out;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

// A copy of the "old" program as the executable to update, a release server offering
// the "new" one as 0.12.296, and a private temporary directory.
class UpdateTest : public ::testing::Test {
 protected:
  UpdateTest() {
    std::filesystem::create_directories(home_.Path("bin"));
    std::filesystem::create_directories(home_.Path("tmp"));
    std::filesystem::copy_file(BuildTreePath(FIXTURE_OLD), exe_);
    new_binary_ = *ReadFile(BuildTreePath(FIXTURE_NEW));
    server_.SetFile("/cli/release/stable", "0.12.296\n");
    server_.SetRelease("0.12.296", new_binary_);
    env_.check.base_url = [this]() -> Result<std::string> { return server_.BaseURL(); };
    env_.check.current_version = [](std::optional<Error>*) { return std::string("0.12.295"); };
    // The run's variables: the backup under its HOME, the download under its TMPDIR.
    env_.check.vars = Environment::Of({{"HOME", home_.Dir()}, {"TMPDIR", home_.Path("tmp")}});
  }

  Result<std::string> RunUpdate(const std::string& path) {
    return Update(testing_tree::RunCall(), log::Logger(), out_, err_, path, true, env_);
  }
  std::string Backup() const { return home_.Path(".quorix/bin/.backup/quorix"); }
  bool TempDirsLeft() const {
    for (const auto& e : std::filesystem::directory_iterator(home_.Path("tmp"))) {
      if (e.path().filename().string().starts_with("quorix-cli-")) return true;
    }
    return false;
  }
  std::vector<std::string> RequestedPaths() const {
    std::vector<std::string> paths;
    for (const auto& r : server_.Requests()) paths.push_back(r.path);
    return paths;
  }

  TempHome home_;
  const std::string exe_ = home_.Path("bin/quorix");
  std::string new_binary_;
  FakeReleaseServer server_;
  UpdateEnv env_;
  std::ostringstream out_, err_;
};

TEST_F(UpdateTest, NewVersionReplacesTheExecutableAndKeepsABackup) {
  ASSERT_EQ(RunProgram(exe_), "old\n");
  auto message = RunUpdate(exe_);
  ASSERT_THAT(message, IsOk());
  EXPECT_EQ(*message, "quorix has been updated from version 0.12.295 to 0.12.296");
  EXPECT_EQ(RunProgram(exe_), "new\n");
  EXPECT_EQ(FileMode(exe_), 0755u);
  EXPECT_EQ(RunProgram(Backup()), "old\n");
  EXPECT_FALSE(TempDirsLeft());
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/cli/release/stable");
  EXPECT_THAT(requests[0].user_agent, ::testing::EndsWith(" (update-check-command)"));
  EXPECT_EQ(requests[1].path, FakeReleaseServer::BinaryPath("0.12.296"));
  EXPECT_THAT(requests[1].user_agent, StartsWith("quorix-cli/"));
  EXPECT_THAT(requests[1].user_agent, ::testing::Not(HasSubstr("update-check")));
  EXPECT_EQ(requests[2].path, FakeReleaseServer::BinaryPath("0.12.296") + ".sha256");

  // Run again: nothing to do, the backup of the first run stays.
  env_.check.current_version = [](std::optional<Error>*) { return std::string("0.12.296"); };
  auto again = RunUpdate(exe_);
  ASSERT_THAT(again, IsOk());
  EXPECT_EQ(*again, "You are already using the latest version");
  EXPECT_EQ(RunProgram(Backup()), "old\n");
  EXPECT_EQ(server_.Requests().size(), 4u);
}

TEST_F(UpdateTest, DownloadThatFailsVerificationIsRefused) {
  struct Case {
    const char* name;
    std::function<void()> set;
  } cases[] = {
      {"corrupt download",
       [this] {
         server_.SetFile(FakeReleaseServer::BinaryPath("0.12.296"), new_binary_ + "tampered");
       }},
      {"no published digest",
       [this] {
         server_.SetFile(FakeReleaseServer::BinaryPath("0.12.296"), new_binary_);
         server_.SetAnswer(FakeReleaseServer::BinaryPath("0.12.296") + ".sha256", {404, "no"});
       }},
      {"malformed digest",
       [this] {
         server_.SetFile(FakeReleaseServer::BinaryPath("0.12.296") + ".sha256", "abc  quorix\n");
       }},
  };
  for (const Case& c : cases) {
    c.set();
    auto result = RunUpdate(exe_);
    EXPECT_THAT(result,
                IsErrorWithMessage(StartsWith("verification of the downloaded binary failed: ")))
        << c.name;
    EXPECT_EQ(RunProgram(exe_), "old\n") << c.name;
    EXPECT_FALSE(std::filesystem::exists(home_.Path(".quorix/bin"))) << c.name;
    EXPECT_FALSE(TempDirsLeft()) << c.name;
  }
}

TEST_F(UpdateTest, FailedDownloadShowsACappedCleanBody) {
  const std::string body =
      "\x1b]0;owned\x07"
      "denied\r\n" +
      std::string(5000, 'x');
  server_.SetAnswer(FakeReleaseServer::BinaryPath("0.12.296"), {404, body});
  auto result = RunUpdate(exe_);
  ASSERT_FALSE(result);
  const std::string& text = result.error().Message();
  const std::string head =
      "download latest version: error downloading file: received non-200 "
      "status code 404. Url: " +
      server_.Origin() + FakeReleaseServer::BinaryPath("0.12.296") + ". Response body:\ndenied\n";
  EXPECT_THAT(text, StartsWith(head));
  EXPECT_THAT(text, ::testing::EndsWith("x..."));
  EXPECT_LT(text.size(), head.size() + kMaxErrorBodyBytes);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(RunProgram(exe_), "old\n");
  EXPECT_FALSE(TempDirsLeft());
}

// A release host hands the download to a mirror on another loopback host and port;
// the digest stays where the release lists it.
TEST_F(UpdateTest, DownloadFollowsARedirectionToAnotherHost) {
  FakeReleaseServer mirror;
  const std::string port = mirror.Origin().substr(mirror.Origin().rfind(':') + 1);
  mirror.SetFile("/mirror/quorix", new_binary_);
  server_.SetRedirect(FakeReleaseServer::BinaryPath("0.12.296"),
                      "http://localhost:" + port + "/mirror/quorix", 307);
  ASSERT_THAT(RunUpdate(exe_), IsOk());
  EXPECT_EQ(RunProgram(exe_), "new\n");
  ASSERT_EQ(mirror.Requests().size(), 1u);
  EXPECT_THAT(mirror.Requests()[0].user_agent, StartsWith("quorix-cli/"));
}

TEST_F(UpdateTest, RedirectionsThatBreakTheRulesLeaveTheExecutable) {
  const std::string binary_url = server_.Origin() + FakeReleaseServer::BinaryPath("0.12.296");
  struct Case {
    std::string location;
    std::string error;
  } cases[] = {
      {FakeReleaseServer::BinaryPath("0.12.296"),
       "download latest version: error downloading file: GET \"" + binary_url +
           "\": stopped after 10 redirects"},
      {"http://releases.example/quorix",
       "download latest version: error downloading file: GET \"" + binary_url +
           "\": redirect refused: release URL \"http://releases.example/quorix\" is not an "
           "https URL"},
  };
  for (const Case& c : cases) {
    server_.SetRedirect(FakeReleaseServer::BinaryPath("0.12.296"), c.location);
    EXPECT_THAT(RunUpdate(exe_), IsErrorWithMessage(c.error)) << c.location;
    EXPECT_EQ(RunProgram(exe_), "old\n");
    EXPECT_FALSE(std::filesystem::exists(home_.Path(".quorix/bin"))) << c.location;
    EXPECT_FALSE(TempDirsLeft()) << c.location;
  }
}

TEST_F(UpdateTest, HttpsReleaseNeverRedirectsTheDownloadToHttp) {
  FakeReleaseServer tls({.tls = true});
  tls.SetFile("/cli/release/stable", "0.12.296\n");
  tls.SetRelease("0.12.296", new_binary_);
  env_.check.base_url = [&]() -> Result<std::string> { return tls.BaseURL(); };
  env_.check.client = vosdk::http::NewClient(
      vosdk::conn::ProxyRule(Environment()),
      updatecheck::ReleaseClientOptions(::quorix::testing::TestCA().ca_path));
  const std::string binary_url = tls.Origin() + FakeReleaseServer::BinaryPath("0.12.296");
  tls.SetRedirect(FakeReleaseServer::BinaryPath("0.12.296"),
                  server_.Origin() + FakeReleaseServer::BinaryPath("0.12.296"));
  EXPECT_THAT(RunUpdate(exe_),
              IsErrorWithMessage("download latest version: error downloading file: GET \"" +
                                 binary_url + "\": redirect to \"" + server_.Origin() +
                                 FakeReleaseServer::BinaryPath("0.12.296") +
                                 "\" refused: it leaves https"));
  EXPECT_EQ(RunProgram(exe_), "old\n");
  EXPECT_THAT(server_.Requests(), IsEmpty());
  EXPECT_FALSE(TempDirsLeft());

  // Over https all the way, the same release installs.
  tls.SetRelease("0.12.296", new_binary_);
  ASSERT_THAT(RunUpdate(exe_), IsOk());
  EXPECT_EQ(RunProgram(exe_), "new\n");
}

// A release of many reads: what arrives is written and digested in order, piece by piece.
TEST_F(UpdateTest, LargeReleaseIsStreamedAndVerified) {
  const std::string release = home_.Path("release");
  {
    std::ofstream file(release, std::ios::binary);
    file << new_binary_;
    // Past the executable's end the bytes only have to match the digest.
    std::string block(1 << 20, '\0');
    for (int i = 0; i < 12; ++i) {
      for (size_t j = 0; j < block.size(); ++j)
        block[j] = static_cast<char>((i * 131 + j * 7) % 251);
      file << block;
    }
  }
  server_.SetReleaseFromFile("0.12.296", release, FakeReleaseServer::FileSha256Hex(release));
  ASSERT_THAT(RunUpdate(exe_), IsOk());
  EXPECT_EQ(ReadFile(exe_), ReadFile(release));
  EXPECT_EQ(RunProgram(exe_), "new\n");
  EXPECT_FALSE(TempDirsLeft());
}

TEST_F(UpdateTest, FailedVersionCheckStopsEverything) {
  server_.SetAnswer("/cli/release/stable", {500, "down"});
  EXPECT_THAT(RunUpdate(exe_),
              IsErrorWithMessage("perform latest version check: request failed with status 500"));
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(UpdateTest, AlreadyLatestRenewsTheCheckTimeEvenWithinADay) {
  env_.check.current_version = [](std::optional<Error>*) { return std::string("0.12.296"); };
  ASSERT_THAT(RunUpdate(exe_), IsOk());
  const auto first = ReadFile(home_.Path(".quorix/.last_check_update.yaml"));
  ::usleep(10000);
  auto again = RunUpdate(exe_);
  ASSERT_THAT(again, IsOk());
  EXPECT_EQ(*again, "You are already using the latest version");
  EXPECT_NE(ReadFile(home_.Path(".quorix/.last_check_update.yaml")), first);
  EXPECT_EQ(server_.Requests().size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(home_.Path(".quorix/bin/.backup")));
}

TEST_F(UpdateTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
  const std::string link = home_.Path("quorix-link");
  std::filesystem::create_symlink(exe_, link);
  ASSERT_THAT(RunUpdate(link), IsOk());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(RunProgram(link), "new\n");
  EXPECT_EQ(RunProgram(exe_), "new\n");
}

TEST_F(UpdateTest, UnwritableDirectoryLeavesTheExecutableWorking) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  ::chmod(home_.Path("bin").c_str(), 0555);
  auto result = RunUpdate(exe_);
  ::chmod(home_.Path("bin").c_str(), 0755);
  EXPECT_THAT(result, IsErrorWithMessage(StartsWith("update version: error replacing file: ")));
  EXPECT_EQ(RunProgram(exe_), "old\n");
  EXPECT_EQ(RunProgram(Backup()), "old\n");
}

TEST_F(UpdateTest, MissingExecutableIsAnError) {
  EXPECT_FALSE(RunUpdate(home_.Path("bin/none")));
  EXPECT_THAT(server_.Requests(), IsEmpty());
}

TEST_F(UpdateTest, HomebrewInstallationIsUpgradedByHomebrew) {
  const std::string exe = home_.Path("Caskroom/quorix/0.12.295/quorix");
  std::filesystem::create_directories(home_.Path("Caskroom/quorix/0.12.295"));
  std::filesystem::copy_file(BuildTreePath(FIXTURE_OLD), exe);
  const std::string brew = home_.Path("bin/brew");
  WriteFile(brew, "#!/bin/sh\necho \"brew $@\"\necho warned >&2\nexit ${BREW_STATUS:-0}\n");
  ::chmod(brew.c_str(), 0755);

  auto ok = RunUpdate(exe);
  ASSERT_THAT(ok, IsOk());
  EXPECT_EQ(*ok, "Homebrew update completed");
  EXPECT_EQ(out_.str(), "brew upgrade --cask quorix\n");
  EXPECT_EQ(err_.str(), "warned\n");
  EXPECT_THAT(server_.Requests(), IsEmpty());

  // brew runs in the run's environment, not the process's; a failed run names it, and so
  // does one that cannot start.
  env_.check.vars = env_.check.vars.With("BREW_STATUS", "3");
  EXPECT_THAT(RunUpdate(exe), IsErrorWithMessage("homebrew update failed: " + brew +
                                                 " upgrade --cask quorix: exit status 3"));
  std::filesystem::remove(brew);
  env_.check.vars = env_.check.vars.With("PATH", "/nowhere");
  EXPECT_THAT(
      RunUpdate(exe),
      IsErrorWithMessage("homebrew update failed: " + brew +
                         " upgrade --cask quorix: cannot start: no such file or directory"));
}

TEST(MoveFileTest, CopiesAcrossFileSystemsAndRemovesTheSource) {
  // /dev/shm is another file system than the temporary home on most machines; the move
  // works either way.
  TempHome home;
  const std::string src = home.Path("src");
  WriteFile(src, "payload");
  ::chmod(src.c_str(), 0751);
  const std::string dst = "/dev/shm/quorix-move-test-" + std::to_string(::getpid());
  ASSERT_THAT(MoveFileAtomic(src, dst), IsOk());
  EXPECT_EQ(ReadFile(dst), "payload");
  EXPECT_EQ(FileMode(dst), 0751u);
  EXPECT_FALSE(std::filesystem::exists(src));
  std::filesystem::remove(dst);
}

TEST(BodyForErrorTest, CutsAtACharacterAndStripsControls) {
  EXPECT_EQ(BodyForError("plain"), "plain");
  EXPECT_EQ(BodyForError("a\x1b[31mred\x1b[0m\x07"), "ared");
  const std::string long_text = std::string(kMaxErrorBodyBytes - 1, 'a') + "\xc3\xa9" + "tail";
  EXPECT_EQ(BodyForError(long_text), std::string(kMaxErrorBodyBytes - 1, 'a') + "...");
}

}  // namespace
}  // namespace quorix::cli::selfupdate
