// The names beside each file the real program saves, as another user or the user may have
// put something there: the lock's name, a copy's, a temporary name's and the lock's
// temporary name's. In a folder all may write (sticky, as /tmp), what another user put at
// them (a FIFO, a folder, a socket) stops no write, as root or as the file's owner, not even
// for a while, and stays as it is; a writer's own at the lock's name is refused at once,
// naming it. The user's own files whose names come near a writer's (a dated backup, notes,
// a copy kept by hand) are never taken for the program's: kept, never advised on, and the
// command succeeds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/fs/testing/access_cases.h"
#include "quorix/de8v/v1/cluster.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/other_user.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/token_exchange_service.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/testing/test_keys.h"
#include "vosdk/auth/token_exchange.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e::names_beside {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::WriteFile;

constexpr char kProject[] = "project-e00names01";
constexpr char kCluster[] = "mk8scluster-e00n1";
constexpr char kAccount[] = "serviceaccount-e00names";
constexpr char kKeyID[] = "publickey-e00names";
// A pid above the largest the system gives: its writer is gone.
constexpr char kGone[] = "4194305-0123456789abcdef";

std::string ReadText(const std::string& path) { return ReadFile(path).value_or(""); }

// A file the program saves, and the command that saves it, relative to the home.
struct Saved {
  std::string what;
  std::string relative;
  std::vector<std::string> command;
  // Whether its owner's runs may save it: the Docker helper's script is written beside
  // the program, in a folder of root's.
  bool owners_runs = true;
  // What it holds before each run, where a run would leave as it is what it wrote before
  // (the SSH block); none: as the run before left it.
  std::optional<std::string> seed = std::nullopt;
  // Whether its runs sign in by the service account's key (no token in the environment).
  bool by_key = false;
};

std::vector<Saved> SavedFiles() {
  return {
      {"configuration", ".quorix/config.yaml", {"config", "set", "parent-id", kProject}},
      {"credentials cache",
       ".quorix/credentials.yaml",
       {"--profile", "sa", "compute", "disk", "list"},
       true,
       std::nullopt,
       true},
      {"state file", ".quorix/.feedback_suggestion.yaml", {"feedback", "disable"}},
      {"kubeconfig",
       ".kube/config",
       {"de8v", "cluster", "get-credentials", "--id", kCluster, "--external", "--force"}},
      {"Docker configuration", ".docker/config.json", {"registry", "configure-helper"}, false},
      {"SSH configuration", ".ssh/config", {"tunnel", "ssh-config"}, true, "Host mine\n"},
  };
}

class NamesBesideTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    de8v::v1::Cluster cluster;
    cluster.mutable_metadata()->set_id(kCluster);
    cluster.mutable_metadata()->set_parent_id(kProject);
    cluster.mutable_metadata()->set_name("k8s-names");
    auto* plane = cluster.mutable_status()->mutable_control_plane();
    plane->mutable_endpoints()->set_public_endpoint("https://127.0.0.1:1");
    plane->mutable_auth()->set_cluster_ca_certificate(quorix::testing::TestCA().ca_pem);
    platform_->Put(cluster);
    tokens_.AddServiceAccountKey(kAccount, kKeyID, Key().public_pem);
    tokens_.Install(*platform_);
  }

  static const vosdk::auth::testing::TestKey& Key() {
    static const auto key = vosdk::auth::testing::NewRSAKey();
    return key;
  }

  // The configuration of `home`, whose own files are the user's (`uid`): the profile "dev"
  // of the platform fixture, the default, and "sa", which signs in with the service
  // account's key, whose tokens are cached.
  void WriteConfigIn(const std::string& home, uid_t uid) {
    const std::string key = home + "/key.pem";
    WriteFile(key, Key().pkcs1_pem);
    const std::string config = home + "/.quorix/config.yaml";
    WriteFile(config, DevProfileConfig(kProject) +
                          "    sa:\n        endpoint: api.test\n        parent-id: " + kProject +
                          "\n        auth-type: service account\n        service-account-id: " +
                          kAccount + "\n        public-key-id: " + kKeyID +
                          "\n        private-key-file-path: " + key + "\n");
    for (const std::string& path : {key, config}) {
      ASSERT_EQ(::chown(path.c_str(), uid, uid), 0);
      ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    }
  }

  // The token service outlives the platform, which the fixture ends first.
  fakeplatform::TokenExchangeService tokens_{
      {.audience = std::string(vosdk::auth::DefaultTokenServiceAudience())}};
};

// What may stand at a name beside a saved file, put there by another user.
struct Beside {
  std::string what;
  // The name, given the file's.
  std::function<std::string(const std::string& file)> name;
  bool lock;
};

const Beside kBeside[] = {
    {"the lock's name", [](const std::string& f) { return f + ".lock"; }, true},
    {"a copy's name", [](const std::string& f) { return f + ".bak-" + kGone; }, false},
    {"a temporary name", [](const std::string& f) { return f + ".tmp-" + kGone; }, false},
    {"the lock's temporary name", [](const std::string& f) { return f + ".lock.tmp-" + kGone; },
     false},
};

// The kind of file a plant is, as the program names it.
std::string KindText(Plant plant) {
  return plant == Plant::kFolder ? "a directory" : PlantName(plant);
}

// In folders all may write, with the sticky bit (as /tmp), each file the program saves (the
// configuration, the credentials cache, a state file, the kubeconfig, the Docker and the
// SSH configuration) is the owner's (nobody's), and another user, who may not write it, puts a
// FIFO, a folder or a socket at each name beside it; so does the owner itself. Runs of the owner
// and of root, each bounded far below a wait's patience, save the file: what the other user put at
// the lock's name is passed by with one warning naming that user, what stands at the other names is
// no copy or temporary file of a writer's and is not looked into; the owner's own plant at the
// lock's name is refused at once, naming it and what it is. Every plant stays as it was, and
// nothing else is left in the folder.
TEST_F(NamesBesideTest, NothingAnotherUserPutsBesideASavedFileStopsItsWrite) {
  NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as other users needs root";
  const uid_t stranger = fs::testing::UidWithoutAccount(2002);
  for (const char* folder : {".quorix", ".kube", ".docker", ".ssh"}) {
    std::filesystem::create_directories(home.Path(folder));
    ASSERT_EQ(::chmod(home.Path(folder).c_str(), 01777), 0);
  }
  ASSERT_NO_FATAL_FAILURE(WriteConfigIn(home.Dir(), kNobody));
  const std::string quorix = home.Reachable(QuorixBinary());
  auto run = [&](uid_t uid, const std::vector<std::string>& words) {
    return RunInHomeAs(uid, {}, home, cli_, uid == 0 ? QuorixBinary() : quorix, words);
  };
  for (const Saved& saved : SavedFiles()) {
    // Signed in by the key alone, whose tokens the cache keeps.
    cli_.SetEnv("QUORIX_IAM_TOKEN",
                saved.by_key ? std::nullopt : std::optional<std::string>("v1.test-token"));
    const std::string file = home.Path(saved.relative);
    const std::string dir = std::filesystem::path(file).parent_path();
    // The file as its owner first saved it, others may read it, not write it.
    const std::vector<uid_t> writers =
        saved.owners_runs ? std::vector<uid_t>{kNobody, 0} : std::vector<uid_t>{0};
    RunResult first = run(writers.front(), saved.command);
    ASSERT_EQ(first.exit_code, 0) << saved.what << ": " << first.err;
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    for (const Beside& beside : kBeside) {
      for (const Plant plant : {Plant::kFifo, Plant::kFolder, Plant::kSocket}) {
        for (const uid_t planter : {stranger, kNobody}) {
          SCOPED_TRACE(saved.what + ": " + PlantName(plant) + " at " + beside.what + " of uid " +
                       std::to_string(planter));
          const std::string name = beside.name(file);
          ASSERT_TRUE(PlantAs(planter, plant, name));
          struct stat planted {};
          ASSERT_EQ(::lstat(name.c_str(), &planted), 0);
          const std::set<std::string> before = EntryNames(dir);
          for (const uid_t writer : writers) {
            SCOPED_TRACE("written by uid " + std::to_string(writer));
            // In place: the file stays the owner's.
            if (saved.seed) std::ofstream(file, std::ios::trunc) << *saved.seed;
            const RunResult r = run(writer, saved.command);
            if (beside.lock && planter == kNobody) {
              EXPECT_EQ(r.exit_code, 5) << r.err;
              EXPECT_THAT(r.err, HasSubstr("open " + name + ": " + KindText(plant) +
                                           ", which a lock file never is; it belongs to nobody "
                                           "(uid 65534) and is left as it is"));
            } else {
              EXPECT_EQ(r.exit_code, 0) << r.err;
              const std::string warning = "Warning: " + name + " is not a lock of " + file +
                                          ": it belongs to uid " + std::to_string(stranger) +
                                          ", who may not write the file";
              if (beside.lock) {
                EXPECT_THAT(r.err, HasSubstr(warning));
                EXPECT_EQ(r.err.find(warning), r.err.rfind(warning)) << "said more than once";
              } else {
                EXPECT_THAT(r.err, Not(HasSubstr(" is not a lock of ")));
              }
            }
            EXPECT_THAT(r.err, Not(HasSubstr("waiting")));
            EXPECT_THAT(r.err, Not(HasSubstr("cut short")));
            struct stat after {};
            ASSERT_EQ(::lstat(name.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, planted.st_ino);
            EXPECT_EQ(after.st_mode, planted.st_mode);
            EXPECT_EQ(after.st_uid, planter);
            EXPECT_EQ(EntryNames(dir), before);
          }
          std::filesystem::remove_all(name);
        }
      }
    }
  }
}

// The user's own files beside the configuration and the kubeconfig, named near the form of
// a writer's copy or temporary name (a dated backup of other content, a backup of the same
// content, notes, a random part too short or too long or in upper case, a suffix after it),
// written long ago by no process that runs: every command that saves the file succeeds,
// keeps each of them as it is and advises nothing. A copy in the exact form a writer makes,
// of a writer that is gone and holding what the file holds, is removed as ever.
TEST_F(NamesBesideTest, TheUsersOwnNamesNearAWritersAreNeverTakenForOne) {
  const std::string config = cli_.HomePath(".quorix/config.yaml");
  const std::string kubeconfig = cli_.HomePath(".kube/config");
  const std::vector<std::string> get_credentials = {
      "de8v", "cluster", "get-credentials", "--id", kCluster, "--external", "--force"};
  RunResult made = cli_.Run(get_credentials);
  ASSERT_EQ(made.exit_code, 0) << made.err;
  struct Target {
    std::string path;
    std::vector<std::vector<std::string>> commands;
  };
  const Target targets[] = {
      {config,
       {{"config", "set", "parent-id", kProject},
        {"profile", "create", "other", "--endpoint", "api.other", "--token-file", "t",
         "--skip-auth"}}},
      {kubeconfig, {get_credentials}},
  };
  // Each suffix of a near name, and whether it holds what the file holds.
  const std::map<std::string, bool> near = {
      {".bak-1999-12-31", false},
      {".bak-2024-01-01.orig", true},
      {".tmp-4000-notes", false},
      {".bak-4000-0123456789abcde", true},
      {".tmp-4000-0123456789abcdef0", false},
      {".bak-4000-0123456789ABCDEF", true},
      {".bak-4000-0123456789abcdef.orig", false},
      {".tmp-4000-0123456789abcdef~", false},
      {".bak-04000-0123456789abcdef", true},
      {".lock.tmp-4000-notes", false},
      {".lock.tmp-4000-0123456789ABCDEF", false},
  };
  const struct timeval long_ago[2] = {{1000, 0}, {1000, 0}};
  for (const Target& target : targets) {
    for (const std::vector<std::string>& words : target.commands) {
      SCOPED_TRACE(target.path + ": " + words[0] + " " + words[1]);
      const std::string content = ReadText(target.path);
      ASSERT_FALSE(content.empty());
      for (const auto& [suffix, same] : near) {
        WriteFile(target.path + suffix, same ? content : "the user's own\n");
        ASSERT_EQ(::utimes((target.path + suffix).c_str(), long_ago), 0);
      }
      const std::string copy = target.path + ".bak-" + kGone;
      WriteFile(copy, content);
      const RunResult r = cli_.Run(words);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_THAT(r.err, Not(HasSubstr("cut short")));
      EXPECT_THAT(r.err, Not(HasSubstr(".bak-")));
      EXPECT_THAT(r.err, Not(HasSubstr(".tmp-")));
      for (const auto& [suffix, same] : near) {
        EXPECT_EQ(ReadFile(target.path + suffix), same ? content : "the user's own\n") << suffix;
        std::filesystem::remove(target.path + suffix);
      }
      EXPECT_FALSE(std::filesystem::exists(copy));
    }
  }
}

}  // namespace
}  // namespace quorix::e2e::names_beside
