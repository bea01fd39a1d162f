// How the real program rewrites its configuration file: concurrent writers, a file linked
// into place, temporary files that killed writers left, lock files of another user or that
// are links, a run as root in the user's home, and texts the file cannot hold; and the version
// check's state, rewritten on a thread of its own, when the program ends.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/other_user.h"
#include "vosdk/config/config.h"
#include "vosdk/config/testing/kept_file.h"
#include "vosdk/config/testing/shared_files.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e {
namespace {

using ::quorix::testing::BuildTreePath;
using ::testing::HasSubstr;

std::string ReadText(const std::string& path) {
  return vosdk::config::testing::ReadFile(path).value_or("");
}

vosdk::config::Config Decode(const std::string& path) {
  vosdk::config::Config config = vosdk::config::NewConfig();
  EXPECT_TRUE(vosdk::config::DecodeConfig(ReadText(path), config)) << ReadText(path);
  return config;
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

unsigned Mode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class FileRewriteTest : public ::testing::Test {
 protected:
  std::string ConfigPath() const { return cli_.HomePath(".quorix/config.yaml"); }
  CliRunner cli_;
};

constexpr int kWriters = 8;
constexpr int kRounds = 20;

std::string Name(int round, int writer) {
  return "p" + std::to_string(round) + "-" + std::to_string(writer);
}

// Eight processes at once, twenty times: every change of every one survives, for both
// kinds of change (a new profile; a key of an existing one).
TEST_F(FileRewriteTest, ConcurrentWritersLoseNothing) {
  struct Case {
    std::string what;
    std::function<std::vector<std::string>(const std::string& name)> args;
    std::function<bool(const vosdk::config::Config&, const std::string& name)> present;
  };
  const Case cases[] = {
      {"profile create",
       [](const std::string& name) {
         return std::vector<std::string>{"profile",  "create",       name, "--endpoint",
                                         "api.test", "--token-file", "t",  "--skip-auth"};
       },
       [](const vosdk::config::Config& c, const std::string& name) {
         auto it = c.profiles.find(name);
         return it != c.profiles.end() && it->second && it->second->endpoint == "api.test";
       }},
      {"config set",
       [](const std::string& name) {
         return std::vector<std::string>{"config",          "set",       "parent-id",
                                         "project-" + name, "--profile", name};
       },
       [](const vosdk::config::Config& c, const std::string& name) {
         auto it = c.profiles.find(name);
         return it != c.profiles.end() && it->second &&
                it->second->parent_id == "project-" + name && it->second->endpoint == "e";
       }},
  };
  for (const Case& c : cases) {
    std::string config = "profiles:\n";
    for (int round = 0; round < kRounds; ++round) {
      for (int writer = 0; writer < kWriters; ++writer) {
        if (c.what == "config set")
          config += "    " + Name(round, writer) + ":\n        endpoint: e\n";
      }
    }
    cli_.WriteConfig(config);
    for (int round = 0; round < kRounds; ++round) {
      std::vector<std::thread> threads;
      std::vector<RunResult> results(kWriters);
      for (int writer = 0; writer < kWriters; ++writer) {
        threads.emplace_back(
            [&, writer] { results[writer] = cli_.Run(c.args(Name(round, writer))); });
      }
      for (std::thread& t : threads) t.join();
      for (const RunResult& r : results) ASSERT_EQ(r.exit_code, 0) << c.what << r.err;
    }
    const vosdk::config::Config written = Decode(ConfigPath());
    int present = 0;
    for (int round = 0; round < kRounds; ++round) {
      for (int writer = 0; writer < kWriters; ++writer) {
        present += c.present(written, Name(round, writer)) ? 1 : 0;
      }
    }
    EXPECT_EQ(present, kRounds * kWriters) << c.what;
    // No temporary or lock file stays.
    EXPECT_EQ(Entries(cli_.HomePath(".quorix")), std::set<std::string>{"config.yaml"}) << c.what;
  }
}

// Two paths to one file: four writers through the link in the client's directory and four
// naming the file it leads to with -c, twenty profiles each, all at once. They share the
// file's one lock, so no profile is lost, and neither folder keeps a lock file.
TEST_F(FileRewriteTest, WritersThroughALinkAndThroughItsTargetLoseNothing) {
  constexpr int kPerPath = 4;
  constexpr int kProfiles = 20;
  const std::string target = cli_.HomePath("dot/config.yaml");
  std::filesystem::create_directories(cli_.HomePath("dot"));
  std::filesystem::create_directories(cli_.HomePath(".quorix"));
  vosdk::config::testing::WriteFile(target, "profiles: {}\n");
  ASSERT_EQ(::symlink(target.c_str(), ConfigPath().c_str()), 0);
  std::vector<std::thread> threads;
  std::vector<std::vector<RunResult>> results(2 * kPerPath);
  for (int writer = 0; writer < 2 * kPerPath; ++writer) {
    threads.emplace_back([&, writer] {
      for (int i = 0; i < kProfiles; ++i) {
        std::vector<std::string> args = {"profile",    "create",     Name(writer, i),
                                         "--endpoint", "api.test",   "--token-file",
                                         "t",          "--skip-auth"};
        if (writer >= kPerPath) args.insert(args.begin(), {"-c", target});
        results[writer].push_back(cli_.Run(args));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::vector<RunResult>& runs : results) {
    for (const RunResult& r : runs) ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  const vosdk::config::Config written = Decode(target);
  int present = 0;
  for (int writer = 0; writer < 2 * kPerPath; ++writer) {
    for (int i = 0; i < kProfiles; ++i) present += written.profiles.contains(Name(writer, i));
  }
  EXPECT_EQ(present, 2 * kPerPath * kProfiles);
  EXPECT_TRUE(std::filesystem::is_symlink(ConfigPath()));
  EXPECT_EQ(Entries(cli_.HomePath("dot")), std::set<std::string>{"config.yaml"});
  EXPECT_EQ(Entries(cli_.HomePath(".quorix")), std::set<std::string>{"config.yaml"});
}

// A configuration linked from a dotfiles checkout: every command that rewrites it writes
// the file the link leads to, the link stays and the file keeps its mode. So does a file
// named by --config through a link.
TEST_F(FileRewriteTest, ALinkedConfigurationIsWrittenThrough) {
  const std::string target = cli_.HomePath("dotfiles/quorix.yaml");
  std::filesystem::create_directories(cli_.HomePath("dotfiles"));
  std::filesystem::create_directories(cli_.HomePath(".quorix"));
  vosdk::config::testing::WriteFile(target,
                                    "default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n "
                                    "   b:\n        endpoint: api.b.test\n");
  ::chmod(target.c_str(), 0640);
  ASSERT_EQ(::symlink("../dotfiles/quorix.yaml", ConfigPath().c_str()), 0);
  const std::vector<std::vector<std::string>> runs = {
      {"config", "set", "parent-id", "project-a"},
      {"profile", "create", "c", "--endpoint", "api.c.test", "--token-file", "t", "--skip-auth"},
      {"profile", "activate", "b"},
  };
  for (const std::vector<std::string>& args : runs) {
    RunResult r = cli_.Run(args);
    ASSERT_EQ(r.exit_code, 0) << args[1] << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(ConfigPath())) << args[1];
    EXPECT_EQ(Mode(target), 0640u) << args[1];
  }
  const vosdk::config::Config written = Decode(target);
  EXPECT_EQ(written.default_profile, "b");
  EXPECT_EQ(written.profiles.at("a")->parent_id, "project-a");
  EXPECT_EQ(written.profiles.at("c")->endpoint, "api.c.test");
  EXPECT_EQ(Entries(cli_.HomePath("dotfiles")), std::set<std::string>{"quorix.yaml"});

  const std::string other = cli_.HomePath("dotfiles/other.yaml");
  vosdk::config::testing::WriteFile(other, "profiles:\n    x:\n        endpoint: api.x.test\n");
  ASSERT_EQ(::symlink("dotfiles/other.yaml", cli_.HomePath("other-link").c_str()), 0);
  RunResult r =
      cli_.Run({"--config", cli_.HomePath("other-link"), "config", "set", "tenant-id", "t-x"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(cli_.HomePath("other-link")));
  EXPECT_EQ(Decode(other).profiles.at("x")->tenant_id, "t-x");
}

// A value the file cannot hold is refused with its key named, and nothing is written: a
// NUL byte read from the file (where YAML can write it escaped) is the file's fault, found
// when it is read; invalid UTF-8 from the command line is bad input; a private key file that
// is not UTF-8 is a value the file cannot take.
TEST_F(FileRewriteTest, TextsTheFileCannotHoldAreRefused) {
  const std::string with_nul =
      "default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n"
      "        token-file: \"/tmp/t\\0x\"\n";
  cli_.WriteConfig(with_nul);
  RunResult r = cli_.Run({"config", "set", "parent-id", "project-a"});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.err, HasSubstr("config: profile \"a\": token-file: line 5, column 28: the value "
                               "holds a NUL byte"));
  EXPECT_EQ(ReadText(ConfigPath()), with_nul);

  const std::string plain = "default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n";
  cli_.WriteConfig(plain);
  r = cli_.Run({"config", "set", "parent-id", "project-\xff"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("invalid positional argument 2: the value is not valid UTF-8"));
  EXPECT_EQ(ReadText(ConfigPath()), plain);

  const std::string key = cli_.HomePath("key.pem");
  vosdk::config::testing::WriteFile(key, "-----BEGIN PRIVATE KEY-----\n\xff\n");
  r = cli_.Run({"profile", "create", "k", "--endpoint", "api.k.test", "--service-account-id",
                "serviceaccount-1", "--public-key-id", "publickey-1", "--private-key-file", key,
                "--skip-auth"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("profile \"k\": private-key: the value is not valid UTF-8"));
  EXPECT_EQ(ReadText(ConfigPath()), plain);
}

// A writer killed before its rename leaves its temporary file: no wider than the file it
// was to replace, and removed by the next write, as is one that a writer with the same pid left
// long ago (pid 1 of a container). None of them blocks a later write.
TEST_F(FileRewriteTest, TemporaryFilesOfKilledWritersAreRemovedByTheNextWrite) {
  CliRunner killed(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN));
  cli_.WriteConfig("default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n");
  ::chmod(ConfigPath().c_str(), 0600);
  const std::string dir = cli_.HomePath(".quorix");
  // The killed writers use the same home.
  killed.SetEnv("HOME", cli_.Home());
  killed.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
  auto temporary = [&] {
    std::set<std::string> left = Entries(dir);
    left.erase("config.yaml");
    left.erase("config.yaml.lock");  // a killed writer's lock, removed by the next writer
    return left;
  };
  // Each killed writer first removed the file of the one before it.
  for (int i = 0; i < 3; ++i) {
    RunResult r = killed.Run({"config", "set", "parent-id", "project-" + std::to_string(i)});
    EXPECT_EQ(r.exit_code, 128 + SIGKILL) << r.err;
    const std::set<std::string> left = temporary();
    ASSERT_EQ(left.size(), 1u) << i;
    EXPECT_EQ(Mode(dir + "/" + *left.begin()), 0600u) << *left.begin();  // as the file
  }
  const std::string old = dir + "/config.yaml.tmp-1-0000000000000000";
  vosdk::config::testing::WriteFile(old, "profiles: {}\n");
  const struct timeval long_ago[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(::utimes(old.c_str(), long_ago), 0);

  RunResult r = cli_.Run({"config", "set", "parent-id", "project-new"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Decode(ConfigPath()).profiles.at("a")->parent_id, "project-new");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"config.yaml"});
}

// A lock file of root's in the user's folder (a run under sudo that still holds it, or
// was killed before it removed it): one the user may read is locked for reading, and the
// write goes through; one the user may not open at all may be held, so it is never removed
// or passed by: the write fails (exit code 5) naming it and its owner, the file as it was.
// Here root holds that one all along, as `flock -x config.yaml.lock …` would.
TEST_F(FileRewriteTest, ALockFileOfAnotherUserIsLockedForReadingOrRefused) {
  NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as two users needs root";
  const std::string dir = home.Path(".quorix");
  const std::string config = "profiles: {}\n";
  vosdk::config::testing::WriteFile(dir + "/config.yaml", config);
  home.GiveAll();
  auto create = [&](const std::string& name) {
    return home.Run(
        cli_, QuorixBinary(),
        {"profile", "create", name, "--endpoint", "api.test", "--token-file", "t", "--skip-auth"});
  };
  const std::string lock = dir + "/config.yaml.lock";

  // As a killed run of the program leaves it: marked as the program's.
  vosdk::config::testing::WriteFile(lock, "quorix lock\n");
  ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
  RunResult readable = create("readable");
  ASSERT_EQ(readable.exit_code, 0) << readable.err;
  EXPECT_TRUE(Decode(dir + "/config.yaml").profiles.contains("readable"));
  EXPECT_EQ(Entries(dir), std::set<std::string>{"config.yaml"});

  const std::string before = ReadText(dir + "/config.yaml");
  const int held = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  RunResult closed = create("closed");
  EXPECT_EQ(closed.exit_code, 5) << closed.err;
  EXPECT_THAT(closed.err, HasSubstr("open " + lock +
                                    ": permission denied: the lock file belongs to root (uid 0) "
                                    "and may be held by another process"));
  EXPECT_EQ(ReadText(dir + "/config.yaml"), before);
  struct stat held_st {
  }, named_st{};
  ASSERT_EQ(::fstat(held, &held_st), 0);
  ASSERT_EQ(::lstat(lock.c_str(), &named_st), 0);
  EXPECT_EQ(held_st.st_ino, named_st.st_ino);
  ::close(held);
}

// A run as root given the user's home (`sudo -E`): the folder, the configuration and its
// lock files it makes are the user's, so the user's own runs read and write them after it,
// also while root's run at the same time: none is refused, and no profile is lost.
TEST_F(FileRewriteTest, ARunAsRootInTheUsersHomeLeavesTheUsersFilesTheirs) {
  NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as two users needs root";
  cli_.SetEnv("HOME", home.Dir());
  auto create = [](const std::string& name) {
    return std::vector<std::string>{"profile",  "create",       name, "--endpoint",
                                    "api.test", "--token-file", "t",  "--skip-auth"};
  };
  RunResult root = cli_.Run(create("by-root"));
  ASSERT_EQ(root.exit_code, 0) << root.err;
  const std::string dir = home.Path(".quorix");
  EXPECT_EQ(OwnerOf(dir), kNobody);
  EXPECT_EQ(OwnerOf(dir + "/config.yaml"), kNobody);
  EXPECT_EQ(Mode(dir + "/config.yaml"), 0600u);
  RunResult list = home.Run(cli_, QuorixBinary(), {"profile", "list"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  EXPECT_THAT(list.out, HasSubstr("by-root"));

  constexpr int kEach = 10;
  std::vector<std::thread> threads;
  std::vector<RunResult> results(2 * kEach);
  for (int i = 0; i < 2 * kEach; ++i) {
    threads.emplace_back([&, i] {
      const std::vector<std::string> args = create("p" + std::to_string(i));
      results[i] = i % 2 == 0 ? cli_.Run(args) : home.Run(cli_, QuorixBinary(), args);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const RunResult& r : results) EXPECT_EQ(r.exit_code, 0) << r.err;
  const vosdk::config::Config written = Decode(dir + "/config.yaml");
  for (int i = 0; i < 2 * kEach; ++i) {
    EXPECT_TRUE(written.profiles.contains("p" + std::to_string(i))) << i;
  }
  EXPECT_EQ(OwnerOf(dir + "/config.yaml"), kNobody);
  EXPECT_EQ(Entries(dir), std::set<std::string>{"config.yaml"});
}

// A lock file that is a symbolic link is never followed: one that leads nowhere once made
// its target in the folder it named, and left it there. The write is refused, naming the
// link, and the file stays as it was.
TEST_F(FileRewriteTest, ALockFileThatIsALinkIsRefused) {
  const std::string config = "default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n";
  cli_.WriteConfig(config);
  const std::string elsewhere = cli_.HomePath("elsewhere");
  std::filesystem::create_directories(elsewhere);
  const std::string lock = ConfigPath() + ".lock";
  ASSERT_EQ(::symlink((elsewhere + "/made").c_str(), lock.c_str()), 0);
  RunResult r = cli_.Run({"config", "set", "parent-id", "project-a"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("open " + lock + ": a symbolic link, which a lock file never is"));
  EXPECT_TRUE(Entries(elsewhere).empty());
  EXPECT_EQ(ReadText(ConfigPath()), config);
  EXPECT_TRUE(std::filesystem::is_symlink(lock));
}

// The version check saves its state on a thread of its own, and a short command ends
// without waiting for it: the end of the program once cut such a save short, leaving its
// lock and temporary file beside a state linked in from another folder. The command's
// call and the check's fail at once (nothing listens at their addresses); what matters is
// the folder after each run.
TEST_F(FileRewriteTest, TheVersionChecksSaveLeavesNothingWhenTheProgramEnds) {
  cli_.WriteConfig(
      "default: a\nprofiles:\n    a:\n        endpoint: api.test\n"
      "        parent-id: project-e00aaaaaaa\n");
  cli_.SetEnv("QUORIX_CLI_TEST", std::nullopt);
  cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.test-token");
  cli_.SetEnv("XRQ_OVERRIDE_RESOLVERS", "*=127.0.0.1:1");
  cli_.SetEnv("QUORIX_RELEASE_BASE_URL", "http://127.0.0.1:1/cli/release/");
  const std::string elsewhere = cli_.HomePath("dotfiles");
  std::filesystem::create_directories(elsewhere);
  const std::string state = elsewhere + "/uc.yaml";
  ASSERT_EQ(::symlink(state.c_str(), cli_.HomePath(".quorix/.last_check_update.yaml").c_str()), 0);
  constexpr char kLongAgo[] = "last_check: 2020-01-01T00:00:00Z\n";
  int saved = 0;
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    // Long ago, so that every run checks and saves.
    vosdk::config::testing::WriteFile(state, kLongAgo);
    RunResult r = cli_.Run({"compute", "disk", "list"});
    EXPECT_NE(r.exit_code, 0);
    ASSERT_EQ(Entries(elsewhere), std::set<std::string>{"uc.yaml"});
    ASSERT_EQ(Entries(cli_.HomePath(".quorix")),
              (std::set<std::string>{".last_check_update.yaml", "config.yaml"}));
    if (ReadText(state) != kLongAgo) ++saved;
  }
  // The check ran: most saves end before the program, the others are waited for.
  EXPECT_GT(saved, 0);
}

// `profile create` in each layout of a configuration that several users share: the file
// it saves is the old one with the new profile, its owner, group, mode, ACL, attribute and
// links kept (both names of a linked file see the profile), or, for a user who may not
// write the file, though the folder is the group's, a refusal (exit code 5) with the file
// as it was. Nothing is left beside it.
TEST_F(FileRewriteTest, ASaveKeepsASharedConfigurationOrIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  const std::string config = "profiles:\n    a:\n        endpoint: api.a.test\n";
  for (const vosdk::config::testing::SharedFileCase& c :
       vosdk::config::testing::SharedFileCases()) {
    SCOPED_TRACE(c.name);
    NobodysHome home;
    ASSERT_FALSE(home.Dir().empty());
    const std::string dir = home.Path(".quorix");
    if (!vosdk::config::testing::LayOut(c, dir, "config.yaml", config)) continue;
    const std::string path = dir + "/config.yaml";
    const vosdk::config::testing::KeptFile before = vosdk::config::testing::KeptOf(path);
    const std::set<std::string> names = Entries(dir);
    RunResult r = RunInHomeAs(
        c.writer, c.groups, home, cli_, QuorixBinary(),
        {"profile", "create", "p", "--endpoint", "api.test", "--token-file", "t", "--skip-auth"});
    EXPECT_EQ(vosdk::config::testing::KeptOf(path), before);
    EXPECT_EQ(Entries(dir), names);
    if (c.written) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_TRUE(Decode(path).profiles.contains("p"));
      if (c.linked) EXPECT_TRUE(Decode(path + ".other").profiles.contains("p"));
    } else {
      EXPECT_EQ(r.exit_code, 5) << r.err;
      EXPECT_THAT(r.err, HasSubstr("open " + path + ": permission denied"));
      EXPECT_EQ(ReadText(path), config);
    }
  }
}

// A save in place killed while the file is torn leaves the copy of its content beside it:
// the next run refuses (exit code 5), naming the copy, and changes nothing; once the user
// has put the copy back, runs go on and nothing is left.
TEST_F(FileRewriteTest, ASaveInPlaceCutShortStopsTheNextRunUntilTheCopyIsPutBack) {
  CliRunner killed(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN));
  killed.SetEnv("HOME", cli_.Home());
  killed.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
  const std::string config = "default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n";
  cli_.WriteConfig(config);
  const std::string dir = cli_.HomePath(".quorix");
  // Linked from a dotfiles folder by a hard link: saved in place.
  ASSERT_EQ(::link(ConfigPath().c_str(), cli_.HomePath("config.yaml.dotfiles").c_str()), 0);
  RunResult r = killed.Run({"config", "set", "parent-id", "p"});
  EXPECT_EQ(r.exit_code, 128 + SIGKILL) << r.err;
  std::set<std::string> left = Entries(dir);
  left.erase("config.yaml");
  left.erase("config.yaml.lock");
  ASSERT_EQ(left.size(), 1u);
  const std::string copy = dir + "/" + *left.begin();
  EXPECT_THAT(copy, ::testing::MatchesRegex(".*/config\\.yaml\\.bak-[0-9]+-[0-9a-f]{16}"));
  EXPECT_EQ(ReadText(copy), config);
  const std::string torn = ReadText(ConfigPath());

  r = cli_.Run({"config", "set", "parent-id", "project-new"});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_THAT(r.err, HasSubstr("an earlier write of the file was cut short and may have left it "
                               "incomplete; its content before that write is kept in " +
                               copy));
  EXPECT_EQ(ReadText(ConfigPath()), torn);

  vosdk::config::testing::WriteFile(ConfigPath(), ReadText(copy));
  r = cli_.Run({"config", "set", "parent-id", "project-new"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Decode(cli_.HomePath("config.yaml.dotfiles")).profiles.at("a")->parent_id,
            "project-new");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"config.yaml"});
}

// A lock file another program made beside the configuration (as kubectl makes its own:
// empty, mode 000, with O_EXCL) is waited for some five seconds, then the save is refused
// (exit code 5) with the wait it made, and the lock file and the configuration stay as they
// were. One that goes meanwhile is waited for, and the save is made.
TEST_F(FileRewriteTest, AnotherProgramsLockFileIsWaitedForItsPatience) {
  const std::string config = "default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n";
  cli_.WriteConfig(config);
  const std::string lock = ConfigPath() + ".lock";
  auto plant = [&] {
    const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ::close(fd);
  };
  plant();
  const auto start = std::chrono::steady_clock::now();
  RunResult refused = cli_.Run({"config", "set", "parent-id", "project-new"});
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(refused.exit_code, 5) << refused.err;
  EXPECT_THAT(refused.err,
              HasSubstr("lock file " + lock +
                        " was made by another program, which may be writing the file; it was "
                        "still there after 5 s and is left as it is"));
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_LT(waited, std::chrono::seconds(30));
  EXPECT_EQ(ReadText(ConfigPath()), config);
  EXPECT_EQ(Mode(lock), 0u);

  // Gone two seconds into the wait: the save is made then.
  std::thread done([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ::unlink(lock.c_str());
  });
  RunResult saved = cli_.Run({"config", "set", "parent-id", "project-new"});
  done.join();
  EXPECT_EQ(saved.exit_code, 0) << saved.err;
  EXPECT_EQ(Decode(ConfigPath()).profiles.at("a")->parent_id, "project-new");
  EXPECT_EQ(Entries(cli_.HomePath(".quorix")), std::set<std::string>{"config.yaml"});
}

}  // namespace
}  // namespace quorix::e2e
