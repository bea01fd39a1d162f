// Every file the real program reads, in turn replaced by what cannot be that file: the
// zero device, an 8 GiB sparse file, a FIFO no one writes to, a directory, a path through
// a regular file and a name longer than the file system takes. Each run is
// under a 2 GB address-space limit (a whole read of any of them once ended the program with
// std::bad_alloc, or blocked it for good on the FIFO), and must end at once with an error
// naming the path (bad input, exit 2; for the configuration file a configuration error,
// exit 4, as its other faults are), with nothing sent to the platform, no file made
// anywhere (no lock or temporary file beside the device, the FIFO or in another folder),
// also when SIGTERM ends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/testmain/sanitized.h"

namespace quorix::e2e::unfit_files {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00unfit01";
// The runs go through prlimit, which sets the limit and runs the program in its place.
constexpr char kPrlimit[] = "/usr/bin/prlimit";
// The address space a run may take. AddressSanitizer reserves terabytes of it for its
// shadow at start: a sanitized program takes the same bound as its allocator's largest
// allocation instead.
const char* AddressSpace() {
  // A sanitizer reserves its shadow memory up front, far past any limit a run would meet.
  return quorix::testing::AddressSanitized() || quorix::testing::ThreadSanitized()
             ? "--as=unlimited"
             : "--as=2147483648";
}
constexpr char kAllocatorLimit[] = "detect_leaks=0:max_allocation_size_mb=2048";
// Far more than any of these runs takes; a run that reads or blocks is cut off by it.
constexpr std::chrono::seconds kRunLimit{10};

// Adds every path under `dir` to `tree`, named from `root`, links not followed: not even
// to ask whether one names a directory, which a link to a name too long cannot answer.
void AddTree(const fs::path& root, const fs::path& dir,
             std::map<std::string, fs::file_type>& tree) {
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const fs::file_type type = e.symlink_status().type();
    tree[e.path().lexically_relative(root).string()] = type;
    if (type == fs::file_type::directory) AddTree(root, e.path(), tree);
  }
}

// Every path under `root`, with what kind of file it is, links not followed.
std::map<std::string, fs::file_type> Tree(const std::string& root) {
  std::map<std::string, fs::file_type> tree;
  AddTree(root, root, tree);
  return tree;
}

// The names in /dev that a lock or temporary file beside the zero device would have.
std::vector<std::string> BesideTheZeroDevice() {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator("/dev")) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("zero.")) found.push_back(name);
  }
  return found;
}

// A reader: the command that reads the file, and where the unfit file is put for it.
struct Reader {
  std::string name;
  // Puts `unfit` where the command reads (a link to it, or a flag or a variable naming
  // it) and gives the command's words.
  std::function<std::vector<std::string>(const std::string& unfit)> place;
  // The path the error names, given the unfit file's path.
  std::function<std::string(const std::string& unfit)> named;
  // The exit code: bad input, but a configuration error for the configuration file.
  int exit_code = 2;
};

class UnfitFilesTest : public FakePlatformTest {
 protected:
  UnfitFilesTest() : FakePlatformTest(kPrlimit) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    if (quorix::testing::AddressSanitized()) cli_.SetEnv("ASAN_OPTIONS", kAllocatorLimit);
    fs::create_directories(cli_.HomePath("outside/dir"));
    fs::create_directories(cli_.HomePath(".docker"));
    fs::create_directories(cli_.HomePath(".ssh"));
    fs::create_directories(cli_.HomePath("proj"));
    std::ofstream(cli_.HomePath("proj/main.py")) << "print('hello')\n";
    const std::string sparse = cli_.HomePath("outside/sparse");
    std::ofstream(sparse).close();
    fs::resize_file(sparse, std::uintmax_t{8} << 30);
    ASSERT_EQ(::mkfifo(cli_.HomePath("outside/fifo").c_str(), 0644), 0);
    std::ofstream(cli_.HomePath("outside/file")) << "a file\n";
    // A profile that signs in with a service account, whose tokens are cached.
    std::ofstream(cli_.HomePath("account.yaml"))
        << "default: sa\nprofiles:\n    sa:\n        endpoint: api.test\n"
           "        parent-id: "
        << kProject
        << "\n        auth-type: service account\n"
           "        service-account-id: serviceaccount-e00unfit\n"
           "        public-key-id: publickey-e00unfit\n"
           "        private-key-file-path: "
        << cli_.HomePath("outside/key.pem") << "\n";
  }

  // Links `relative` in the home directory to `unfit` (replacing what is there).
  std::string Link(const std::string& relative, const std::string& unfit) {
    const std::string link = cli_.HomePath(relative);
    fs::remove(link);
    fs::create_symlink(unfit, link);
    return link;
  }

  // A profile file whose one profile has `lines` (each "key: value") besides its endpoint
  // and parent.
  std::string ProfileWith(const std::vector<std::string>& lines) {
    const std::string path = cli_.HomePath("profile.yaml");
    std::ofstream out(path);
    out << "default: p\nprofiles:\n    p:\n        endpoint: api.test\n"
        << "        parent-id: " << kProject << "\n";
    for (const std::string& line : lines) out << "        " << line << "\n";
    return path;
  }

  std::vector<Reader> Readers() {
    auto itself = [](const std::string& unfit) { return unfit; };
    auto home = [this](std::string relative) {
      return [this, relative](const std::string&) { return cli_.HomePath(relative); };
    };
    const std::vector<std::string> list_disks = {"compute", "disk", "list"};
    return {
        {"configuration named by -c",
         [=](const std::string& unfit) {
           return Words({"-c", unfit}, list_disks);
         },
         itself, 4},
        {"configuration linked into place, rewritten",
         [this](const std::string& unfit) {
           Link(".quorix/config.yaml", unfit);
           return std::vector<std::string>{"config", "set", "parent-id", "project-e00other"};
         },
         home(".quorix/config.yaml"), 4},
        {"credentials cache",
         [=, this](const std::string& unfit) {
           Link(".quorix/credentials.yaml", unfit);
           cli_.SetEnv("QUORIX_IAM_TOKEN", std::nullopt);
           return Words({"-c", cli_.HomePath("account.yaml")}, list_disks);
         },
         home(".quorix/credentials.yaml")},
        {"service-account key",
         [=, this](const std::string& unfit) {
           cli_.SetEnv("QUORIX_IAM_TOKEN", std::nullopt);
           return Words({"-c", ProfileWith({"auth-type: service account",
                                            "service-account-id: serviceaccount-e00unfit",
                                            "public-key-id: publickey-e00unfit",
                                            "private-key-file-path: " + unfit})},
                        list_disks);
         },
         itself},
        {"token file",
         [=, this](const std::string& unfit) {
           cli_.SetEnv("QUORIX_IAM_TOKEN", std::nullopt);
           return Words({"-c", ProfileWith({"token-file: " + unfit})}, list_disks);
         },
         itself},
        {"run configuration",
         [](const std::string& unfit) {
           return std::vector<std::string>{"ai", "job", "run", "--run-config", unfit, "--detach"};
         },
         itself},
        {"ignore file",
         [this](const std::string& unfit) {
           Link("proj/.quorixignore", unfit);
           return std::vector<std::string>{"ai",           "job",        "run",
                                           "proj/main.py", "--platform", "cpu-d3",
                                           "--preset",     "4vcpu-16gb", "--detach"};
         },
         home("proj/.quorixignore")},
        {"kubeconfig named by --kubeconfig",
         [](const std::string& unfit) {
           return std::vector<std::string>{"de8v",
                                           "cluster",
                                           "get-credentials",
                                           "--id",
                                           "mk8scluster-e00c1",
                                           "--external",
                                           "--kubeconfig",
                                           unfit};
         },
         itself},
        {"kubeconfig named by KUBECONFIG",
         [this](const std::string& unfit) {
           cli_.SetEnv("KUBECONFIG", unfit);
           return std::vector<std::string>{"de8v", "cluster",           "get-credentials",
                                           "--id", "mk8scluster-e00c1", "--external"};
         },
         itself},
        {"Docker configuration",
         [this](const std::string& unfit) {
           Link(".docker/config.json", unfit);
           return std::vector<std::string>{"registry", "configure-helper"};
         },
         home(".docker/config.json")},
        {"SSH configuration",
         [this](const std::string& unfit) {
           Link(".ssh/config", unfit);
           return std::vector<std::string>{"tunnel", "ssh-config"};
         },
         home(".ssh/config")},
        {"feedback state",
         [this](const std::string& unfit) {
           Link(".quorix/.feedback_suggestion.yaml", unfit);
           return std::vector<std::string>{"feedback", "disable"};
         },
         home(".quorix/.feedback_suggestion.yaml")},
    };
  }

  // Puts the reader's file back as it was (gone), so that the next row starts clean.
  void Restore() {
    for (const char* relative :
         {".quorix/config.yaml", ".quorix/credentials.yaml", "proj/.quorixignore",
          ".docker/config.json", ".ssh/config", ".quorix/.feedback_suggestion.yaml"}) {
      fs::remove(cli_.HomePath(relative));
    }
    cli_.WriteConfig(DevProfileConfig(kProject));
    cli_.SetEnv("KUBECONFIG", std::nullopt);
    cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.test-token");
  }
};

TEST_F(UnfitFilesTest, EveryReaderRefusesWhatIsNoFileOfItsKind) {
  struct Unfit {
    std::string name;
    std::string path;
    std::string why;
  };
  const Unfit unfits[] = {
      {"zero device", "/dev/zero", "not a regular file but a character device"},
      {"sparse file", cli_.HomePath("outside/sparse"), "larger than "},
      {"FIFO", cli_.HomePath("outside/fifo"), "not a regular file but a FIFO"},
      {"directory", cli_.HomePath("outside/dir"), "not a regular file but a directory"},
      // Paths that can name no file: the user's doing as these files are, no failed call.
      {"path through a file", cli_.HomePath("outside/file/x"), "not a directory"},
      {"name of 300 bytes", cli_.HomePath("outside/" + std::string(300, 'n')),
       "file name too long"},
  };
  for (const Reader& reader : Readers()) {
    for (const Unfit& unfit : unfits) {
      SCOPED_TRACE(reader.name + " / " + unfit.name);
      for (const bool terminated : {false, true}) {
        SCOPED_TRACE(terminated ? "ended by SIGTERM" : "run to its end");
        const std::vector<std::string> words = reader.place(unfit.path);
        const std::map<std::string, fs::file_type> before = Tree(cli_.Home());
        const std::vector<std::string> args = Words({AddressSpace(), "--", QuorixBinary()}, words);
        if (!terminated) {
          RunResult r = cli_.Run(args, "", kRunLimit);
          EXPECT_EQ(r.exit_code, reader.exit_code) << r.err;
          // A lock beside a linked file is beside the file the link names: a path that can
          // name no file is told as the lock's.
          EXPECT_THAT(r.err, ::testing::AnyOf(HasSubstr(reader.named(unfit.path)),
                                              HasSubstr(unfit.path + ".lock")));
          // The Docker configuration's refusal has a text of its own.
          if (reader.name != "Docker configuration" || unfit.why.starts_with("larger")) {
            EXPECT_THAT(r.err, HasSubstr(unfit.why));
          }
          EXPECT_THAT(r.err, Not(HasSubstr("This issue may be linked to API request calls")));
          EXPECT_THAT(r.err, Not(HasSubstr("Trace ID")));
        } else {
          // Whenever the signal comes, the run leaves nothing behind either.
          std::unique_ptr<CliProcess> p = cli_.Start(args);
          p->Stop(SIGTERM, kRunLimit);
        }
        EXPECT_THAT(platform_->Calls(), IsEmpty());
        platform_->ClearCalls();
        EXPECT_EQ(Tree(cli_.Home()), before);
        EXPECT_THAT(BesideTheZeroDevice(), IsEmpty());
      }
      Restore();
    }
  }
}

// A request document may be a FIFO or a device (a shell's process substitution): only a
// path that can name no file is refused, as for every file above, bad input with no
// failed call's IDs.
TEST_F(UnfitFilesTest, ARequestDocumentsPathThatNamesNoFileIsBadInput) {
  for (const auto& [path, why] : std::vector<std::pair<std::string, std::string>>{
           {cli_.HomePath("outside/file/x"), "not a directory"},
           {cli_.HomePath("outside/" + std::string(300, 'n')), "file name too long"}}) {
    SCOPED_TRACE(why);
    RunResult r = cli_.Run(Words({AddressSpace(), "--", QuorixBinary()},
                                 {"compute", "disk", "create", "--file", path}),
                           "", kRunLimit);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr(path));
    EXPECT_THAT(r.err, HasSubstr(why));
    EXPECT_THAT(r.err, Not(HasSubstr("This issue may be linked to API request calls")));
    EXPECT_THAT(platform_->Calls(), IsEmpty());
  }
}

}  // namespace
}  // namespace quorix::e2e::unfit_files
