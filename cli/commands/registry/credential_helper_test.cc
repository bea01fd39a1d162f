#include "cli/commands/registry/credential_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "vosdk/config/testing/loose_modes.h"

namespace quorix::cli::registry {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

RunIO IO(std::istream* in, std::ostream* out, std::ostream* err = nullptr) {
  RunIO io;
  io.in = in;
  io.out = out;
  io.err = err;
  io.now = [] { return Timestamp(); };
  return io;
}

Result<vosdk::auth::BearerToken> Token(std::string text) {
  vosdk::auth::BearerToken token;
  token.token = std::move(text);
  return token;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A temporary directory with a stand-in executable `bin/quorix` and a home.
class HelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorix-helper-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ + "/bin");
    fs::create_directories(dir_ + "/home");
    std::ofstream(Exe()) << "binary";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Exe() const { return dir_ + "/bin/quorix"; }
  std::string Script() const { return dir_ + "/bin/docker-credential-quorix"; }
  std::string Config() const { return dir_ + "/home/.docker/config.json"; }

  Status Configure(std::string docker_config = "") {
    err_.str("");
    return RunConfigureHelper({.executable = Exe(),
                               .docker_config_env = std::move(docker_config),
                               .home = dir_ + "/home",
                               .io = IO(nullptr, &out_, &err_)});
  }

  std::string dir_;
  std::ostringstream out_, err_;
};

TEST(HelperScriptTest, HandsGetToTheProgramAndIgnoresWrites) {
  EXPECT_EQ(HelperScript(),
            "#!/bin/bash\n"
            "\n"
            "# XRQ holds the path to the quorix executable, by default the one in this script's "
            "directory.\n"
            "XRQ=${XRQ:=\"$(dirname \"$0\")/quorix\"}\n"
            "\n"
            "# The executable is taken from the PATH when it was not set explicitly and does "
            "not exist in the same directory.\n"
            "if ! [ -e \"$XRQ\" ]; then\n"
            "    XRQ=\"quorix\"\n"
            "fi\n"
            "\n"
            "case \"$1\" in\n"
            "    get)\n"
            "        exec \"$XRQ\" registry docker-credential \"$@\"\n"
            "        ;;\n"
            "    store|erase)\n"
            "        # Ignore writes, but report success.\n"
            "        exit 0\n"
            "        ;;\n"
            "    *)\n"
            "        echo \"unsupported operation: $1\" >&2\n"
            "        exit 1\n"
            "        ;;\n"
            "esac");
}

TEST_F(HelperTest, TheScriptIsWrittenBesideTheResolvedExecutableWithMode0755) {
  // An existing script that anyone may write is tightened; a link to the program leads to
  // the program's own directory.
  std::ofstream(Script()) << "old";
  ::chmod(Script().c_str(), 0777);
  fs::create_directories(dir_ + "/links");
  fs::create_symlink(Exe(), dir_ + "/links/quorix");
  auto path = SaveCredHelper(dir_ + "/links/quorix");
  ASSERT_TRUE(path) << path.error().Message();
  EXPECT_EQ(*path, fs::canonical(Script()).string());
  EXPECT_EQ(Read(Script()), HelperScript());
  EXPECT_EQ(ModeOf(Script()), 0755u);
  EXPECT_FALSE(fs::exists(dir_ + "/links/docker-credential-quorix"));

  auto missing = SaveCredHelper(dir_ + "/nowhere/quorix");
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().Message(),
              StartsWith("unable to get executable path: unable to resolve symlink: realpath "));
  ::chmod((dir_ + "/bin").c_str(), 0555);
  if (::access((dir_ + "/bin").c_str(), W_OK) != 0) {  // not when running as root
    auto denied = SaveCredHelper(Exe());
    ASSERT_FALSE(denied);
    EXPECT_THAT(denied.error().Message(), StartsWith("unable to write to file: "));
  }
  ::chmod((dir_ + "/bin").c_str(), 0755);
}

// An existing script keeps a tighter mode; only execute bits are added, and others'
// write bits taken away. A new one is 0755 whatever the umask.
TEST_F(HelperTest, AnExistingScriptLosesNoRestrictionOfItsMode) {
  const struct {
    std::optional<mode_t> before;
    mode_t after;
  } cases[] = {
      {std::nullopt, 0755}, {0700, 0700}, {0600, 0700}, {0500, 0500}, {0750, 0750},
      {0640, 0750},         {0644, 0755}, {0604, 0705}, {0777, 0755}, {04755, 0755},
  };
  const mode_t umask = ::umask(077);
  for (const auto& c : cases) {
    fs::remove(Script());
    if (c.before) {
      std::ofstream(Script()) << "old";
      ::chmod(Script().c_str(), *c.before);
    }
    ASSERT_TRUE(SaveCredHelper(Exe()));
    EXPECT_EQ(ModeOf(Script()), c.after) << std::oct << c.before.value_or(0);
    EXPECT_EQ(Read(Script()), HelperScript());
  }
  ::umask(umask);
}

TEST_F(HelperTest, ConfigureCreatesTheFileWithTheHostsOnly) {
  ASSERT_TRUE(Configure()) << "configure";
  EXPECT_EQ(ModeOf(dir_ + "/home/.docker"), 0755u);
  EXPECT_EQ(ModeOf(Config()), 0600u);
  EXPECT_EQ(err_.str(), "1970/01/01 00:00:00 creating new config " + Config() + "\n");
  const nlohmann::json doc = nlohmann::json::parse(Read(Config()));
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc["credHelpers"].size(), 11u);
  EXPECT_EQ(doc["credHelpers"]["cr.quorix.cloud"], "quorix");
  EXPECT_TRUE(fs::exists(Script()));
  EXPECT_THAT(out_.str(), IsEmpty());

  const std::string first = Read(Config());
  ASSERT_TRUE(Configure());
  EXPECT_EQ(Read(Config()), first);
  EXPECT_EQ(err_.str(), "1970/01/01 00:00:00 replacing config " + Config() + "\n");
}

TEST_F(HelperTest, ConfigureKeepsOtherKeysAndMakesTheFilePrivate) {
  fs::create_directories(dir_ + "/home/.docker");
  std::ofstream(Config()) << R"({"auths":{"a.io":{"auth":"eA=="}},"credHelpers":{"b.io":"x"}})";
  ::chmod(Config().c_str(), 0644);
  ASSERT_TRUE(Configure());
  EXPECT_EQ(ModeOf(Config()), 0600u);
  const nlohmann::json doc = nlohmann::json::parse(Read(Config()));
  EXPECT_EQ(doc["auths"]["a.io"]["auth"], "eA==");
  EXPECT_EQ(doc["credHelpers"]["b.io"], "x");
  EXPECT_EQ(doc["credHelpers"].size(), 12u);
}

TEST_F(HelperTest, EveryLooseModeOfTheConfigBecomesPrivate) {
  fs::create_directories(dir_ + "/home/.docker");
  std::ofstream(Config()) << R"({"auths":{}})";
  for (mode_t mode : vosdk::config::testing::LooseModes()) {
    ::chmod(Config().c_str(), mode);
    ASSERT_TRUE(Configure());
    EXPECT_EQ(ModeOf(Config()), 0600u) << std::oct << mode;
  }
}

TEST_F(HelperTest, DockerConfigNamesTheDirectory) {
  ASSERT_TRUE(Configure(dir_ + "/elsewhere"));
  EXPECT_TRUE(fs::exists(dir_ + "/elsewhere/config.json"));
  EXPECT_FALSE(fs::exists(Config()));
}

// A linked dotfile stays a link, and the file it leads to gets the new content.
TEST_F(HelperTest, ALinkedConfigIsWrittenThrough) {
  fs::create_directories(dir_ + "/dotfiles");
  fs::create_directories(dir_ + "/home/.docker");
  std::ofstream(dir_ + "/dotfiles/docker.json") << R"({"auths":{}})";
  fs::create_symlink(dir_ + "/dotfiles/docker.json", Config());
  ASSERT_TRUE(Configure());
  EXPECT_TRUE(fs::is_symlink(Config()));
  const nlohmann::json doc = nlohmann::json::parse(Read(dir_ + "/dotfiles/docker.json"));
  EXPECT_EQ(doc["credHelpers"].size(), 11u);
  EXPECT_TRUE(doc.contains("auths"));
}

TEST_F(HelperTest, RefusalsLeaveTheFileAsItWas) {
  fs::create_directories(dir_ + "/home/.docker");
  std::ofstream(Config()) << "{\"auths\": ";
  Status s = Configure();
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(),
              StartsWith("couldn't load credhelper cfg: config is malformed " + Config() + " - "));
  EXPECT_EQ(Read(Config()), "{\"auths\": ");
  EXPECT_TRUE(fs::exists(Script()));  // written first

  fs::remove(Config());
  fs::create_directories(Config());
  s = Configure();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "couldn't save credhelper cfg: " + Config() + " is not file");

  s = RunConfigureHelper(
      {.executable = Exe(), .docker_config_env = "", .home = "", .io = IO(nullptr, nullptr)});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "credheper cfg path retrieval failed: $HOME is not defined");
}

TEST(CredentialGetTest, AnswersWithTheFirstWordAndTheToken) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"cr.quorix.cloud\n", R"({"ServerURL":"cr.quorix.cloud","Username":"iam","Secret":"v1.tok"})"
                            "\n"},
      {"  \n https://cr.eu-west1.quorix.cloud extra words\n",
       R"({"ServerURL":"https://cr.eu-west1.quorix.cloud","Username":"iam","Secret":"v1.tok"})"
       "\n"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.in);
    std::ostringstream out;
    Status s = RunCredentialGet({.token = [] { return Token("v1.tok"); }, .io = IO(&in, &out)});
    ASSERT_TRUE(s) << s.error().Message();
    EXPECT_EQ(out.str(), c.want);
  }
  // No word: an error and nothing printed. A failing token: its error, input unread.
  std::istringstream empty(" \n");
  std::ostringstream out;
  Status s = RunCredentialGet({.token = [] { return Token("t"); }, .io = IO(&empty, &out)});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "no server URL on standard input");
  EXPECT_THAT(out.str(), IsEmpty());
  std::istringstream unread("cr.quorix.cloud\n");
  s = RunCredentialGet(
      {.token = [] { return Result<vosdk::auth::BearerToken>(Fail(Error("signed out"))); },
       .io = IO(&unread, &out)});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "signed out");
  EXPECT_EQ(unread.tellg(), 0);
}

}  // namespace
}  // namespace quorix::cli::registry
