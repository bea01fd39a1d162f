#include "cli/commands/ai/jobrun/run_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/commands/ai/jobrun/ignore.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::string ReadConfigFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RunConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorix-runconfig-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = fs::canonical(pattern).string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  Result<RunConfigSpec> Load(const std::string& text) {
    Write("quorix.yaml", text);
    return LoadRunConfig("quorix.yaml", dir_);
  }

  std::string dir_;
};

TEST_F(RunConfigTest, ReadsEveryKeyAsTheTextWritten) {
  auto spec = Load(
      "entry: src/train.py\n"
      "platform: cpu-d3\n"
      "preset: 100\n"  // no type conversion
      "image: ~\n"
      "disk-size: 250Gi\n"
      "timeout: 1h30m\n"
      "env: [WANDB_API_KEY, MODE=train]\n"
      "env-secret: {API_KEY: secret-id/key}\n"
      "inputs:\n  - storagebucket-datasets:/data:ro\n"
      "output: s3://bucket/out\n"
      "parent-id: project-e00abc\n"
      "subnet-id: vpcsubnet-e00abc\n"
      "name: yes\n");
  ASSERT_THAT(spec, IsOk());
  EXPECT_EQ(spec->path, dir_ + "/quorix.yaml");
  EXPECT_EQ(spec->entry, "src/train.py");
  EXPECT_EQ(spec->platform, "cpu-d3");
  EXPECT_EQ(spec->preset, "100");
  EXPECT_EQ(spec->image, "~");
  EXPECT_EQ(spec->disk_size, "250Gi");
  EXPECT_EQ(spec->timeout, "1h30m");
  EXPECT_THAT(spec->env, ElementsAre("WANDB_API_KEY", "MODE=train"));
  EXPECT_THAT(spec->env_secret, ElementsAre("API_KEY=secret-id/key"));
  EXPECT_THAT(spec->volume, ElementsAre("storagebucket-datasets:/data:ro"));
  EXPECT_EQ(spec->output, "s3://bucket/out");
  EXPECT_EQ(spec->parent_id, "project-e00abc");
  EXPECT_EQ(spec->subnet_id, "vpcsubnet-e00abc");
  EXPECT_EQ(spec->name, "yes");
}

TEST_F(RunConfigTest, KeySpellingsAndValueForms) {
  struct Case {
    std::string text;
    std::string RunConfigSpec::*scalar = nullptr;
    std::string want = "";
    std::vector<std::string> RunConfigSpec::*list = nullptr;
    std::vector<std::string> want_list = {};
  };
  const Case cases[] = {
      // Spellings of keys.
      {"Parent_ID: p", &RunConfigSpec::parent_id, "p"},
      {"parentid: p", &RunConfigSpec::parent_id, "p"},
      {"  PARENT-ID  : p", &RunConfigSpec::parent_id, "p"},
      {"SUBNET-ID: s", &RunConfigSpec::subnet_id, "s"},
      {"disk: 1Ti", &RunConfigSpec::disk_size, "1Ti"},
      {"Disk_Size: 1Ti", &RunConfigSpec::disk_size, "1Ti"},
      {"volume: v", nullptr, "", &RunConfigSpec::volume, {"v"}},
      {"volumes: v", nullptr, "", &RunConfigSpec::volume, {"v"}},
      {"env-secrets: {A: s/k}", nullptr, "", &RunConfigSpec::env_secret, {"A=s/k"}},
      {"env_secret: [A=s/k]", nullptr, "", &RunConfigSpec::env_secret, {"A=s/k"}},
      // Scalars stay as written; no value, or an empty one, is not set.
      {"image: null", &RunConfigSpec::image, "null"},
      {"image: 'quoted'", &RunConfigSpec::image, "quoted"},
      {"image: !!str 12", &RunConfigSpec::image, "12"},
      {"timeout: 0x10", &RunConfigSpec::timeout, "0x10"},
      {"image:", &RunConfigSpec::image, ""},
      {"image: ''", &RunConfigSpec::image, ""},
      // Lists: a scalar is one entry (never split), empty none; a sequence in order; a
      // mapping KEY=VALUE in order.
      {"env: A=1, B=2 C", nullptr, "", &RunConfigSpec::env, {"A=1, B=2 C"}},
      {"env:", nullptr, "", &RunConfigSpec::env, {}},
      {"env: []", nullptr, "", &RunConfigSpec::env, {}},
      {"env: [B=2, A=1, 3]", nullptr, "", &RunConfigSpec::env, {"B=2", "A=1", "3"}},
      {"env:\n  Z: last\n  A: first\n  EMPTY:\n",
       nullptr,
       "",
       &RunConfigSpec::env,
       {"Z=last", "A=first", "EMPTY="}},
      // A key given twice, under any of its spellings, keeps the later value.
      {"inputs: [a]\nvolume: [b]", nullptr, "", &RunConfigSpec::volume, {"b"}},
      {"image: a\nIMAGE:", &RunConfigSpec::image, ""},
      // Only the first document is read.
      {"image: first\n---\nimage: second\n", &RunConfigSpec::image, "first"},
      {"image: first\n...\n--- [unclosed\n", &RunConfigSpec::image, "first"},
  };
  for (const Case& c : cases) {
    auto spec = Load(c.text);
    ASSERT_THAT(spec, IsOk()) << c.text;
    if (c.scalar != nullptr) EXPECT_EQ((*spec).*(c.scalar), c.want) << c.text;
    if (c.list != nullptr) EXPECT_EQ((*spec).*(c.list), c.want_list) << c.text;
  }
}

TEST_F(RunConfigTest, RefusesWhatItCannotRead) {
  const std::string path = dir_ + "/quorix.yaml";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "parse config " + path + ": end of input before a YAML document"},
      {"  \n\n", "parse config " + path + ": end of input before a YAML document"},
      {"image: [a\n",
       "parse config " + path + ": line 1, column 8: flow sequence without a closing bracket"},
      {"just text\n", "config " + path + " must be a YAML mapping"},
      {"- a\n- b\n", "config " + path + " must be a YAML mapping"},
      {"---\n", "config " + path + " must be a YAML mapping"},
      {"region: eu-north1\n", "unknown config key \"region\" in " + path},
      {"parent id: p\n", "unknown config key \"parent id\" in " + path},
      {"base: &b {image: x}\n", "unknown config key \"base\" in " + path},
      {"<<: {image: x}\n", "unknown config key \"<<\" in " + path},
      {"image: [a]\n", "config key \"image\" in " + path + " must be a scalar"},
      {"Image: {a: b}\n", "config key \"Image\" in " + path + " must be a scalar"},
      {"entry: &e main.py\nimage: *e\n", "config key \"image\" in " + path + " must be a scalar"},
      {"env: [[a]]\n", "config key \"env\" in " + path + " must contain only scalar strings"},
      {"env: [&a x, *a]\n", "config key \"env\" in " + path + " must contain only scalar strings"},
      {"env: {A: [b]}\n", "config key \"env\" in " + path + " must be a string map"},
      {"env: {[k]: v}\n", "config key \"env\" in " + path + " must be a string map"},
      {"entry: &e x\nenv: *e\n",
       "config key \"env\" in " + path + " must be a string, list, or map"},
      // YAML's escapes write a NUL, which would cut the value short where it is used:
      // refused in every form a value takes, pointing at the escape.
      {"platform: \"cpu-e2\\0zz\"\n",
       "config key \"platform\" in " + path + ": line 1, column 18: the value holds a NUL byte"},
      {"env: [\"A=1\\0B\"]\n",
       "config key \"env\" in " + path + ": line 1, column 11: the value holds a NUL byte"},
      {"env: \"A=\\x00\"\n",
       "config key \"env\" in " + path + ": line 1, column 9: the value holds a NUL byte"},
      {"env: {\"A\\u0000\": b}\n",
       "config key \"env\" in " + path + ": line 1, column 9: the value holds a NUL byte"},
      {"env: {A: \"b\\0\"}\n",
       "config key \"env\" in " + path + ": line 1, column 12: the value holds a NUL byte"},
      {"entry: main.py\ninputs:\n  - \"storagebucket-x:/da\\0ta:ro\"\n",
       "config key \"inputs\" in " + path + ": line 3, column 25: the value holds a NUL byte"},
      {"\"ima\\0ge\": x\n", "unknown config key \"ima\\x00ge\" in " + path},
      // The first failure ends the load.
      {"region: x\nimage: [a]\n", "unknown config key \"region\""},
  };
  for (const Case& c : cases) {
    auto spec = Load(c.text);
    EXPECT_THAT(spec, IsErrorKind<errors::InvalidArgumentError>()) << c.text;
    EXPECT_THAT(spec, IsErrorWithMessage(StartsWith(c.message))) << c.text;
  }
}

TEST_F(RunConfigTest, CommentsAloneSetNothingAndAMissingFileIsAnError) {
  auto comments = Load("# nothing here yet\n");
  ASSERT_THAT(comments, IsOk());
  EXPECT_EQ(comments->path, dir_ + "/quorix.yaml");
  EXPECT_EQ(comments->entry, "");

  fs::create_directories(dir_ + "/sub");
  Write("conf/run.yaml", "entry: a.py\n");
  auto relative = LoadRunConfig("sub/../conf/./run.yaml", dir_);
  ASSERT_THAT(relative, IsOk());
  EXPECT_EQ(relative->path, dir_ + "/conf/run.yaml") << "absolute and cleaned";

  auto missing = LoadRunConfig("missing.yaml", dir_);
  EXPECT_THAT(missing, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(missing, IsErrorWithMessage(StartsWith("read config " + dir_ + "/missing.yaml: ")));
}

TEST(NormalizeRunConfigKeyTest, LowerCasesAndDropsSeparators) {
  const std::map<std::string, std::string> cases = {
      {"Parent_ID", "parentid"},   {" subnet-id ", "subnetid"}, {"INPUTS", "volume"},
      {"volumes", "volume"},       {"disk_size", "disk"},       {"Env-Secrets", "envsecret"},
      {"env secret", "env secret"}};
  for (const auto& [key, want] : cases) EXPECT_EQ(NormalizeRunConfigKey(key), want) << key;
}

TEST_F(RunConfigTest, TheDefaultFileIsARegularFileInTheWorkingDirectory) {
  auto none = DefaultRunConfigPath(dir_);
  ASSERT_THAT(none, IsOk());
  EXPECT_FALSE(none->has_value());

  fs::create_directory(dir_ + "/quorix.yaml");
  auto directory = DefaultRunConfigPath(dir_);
  ASSERT_THAT(directory, IsOk());
  EXPECT_FALSE(directory->has_value()) << "a directory of that name is not a configuration";

  fs::remove(dir_ + "/quorix.yaml");
  Write("quorix.yaml", "entry: a.py\n");
  fs::create_directories(dir_ + "/child");
  auto found = DefaultRunConfigPath(dir_);
  ASSERT_THAT(found, IsOk());
  EXPECT_EQ(found->value_or(""), dir_ + "/quorix.yaml");
  auto child = DefaultRunConfigPath(dir_ + "/child");
  ASSERT_THAT(child, IsOk());
  EXPECT_FALSE(child->has_value()) << "parent directories are not searched";
}

// A command with the flags of `job run` that the merge looks at, parsed from `args`.
class ApplyRunConfigTest : public RunConfigTest {
 protected:
  void Parse(const std::vector<std::string>& args) {
    auto& f = cmd_.Flags();
    f.StringVar(&run_.platform, "platform", "", "");
    f.StringVar(&run_.preset, "preset", "", "");
    f.StringVar(&run_.image, "image", "", "");
    f.StringVar(&run_.disk_size_string, "disk-size", "", "");
    f.DurationVar(&run_.timeout, "timeout", std::chrono::hours(1), "");
    f.StringArrayVar(&run_.env_strings, "env", {}, "");
    f.StringArrayVar(&run_.env_secret_strings, "env-secret", {}, "");
    f.StringArrayVar(&run_.volume_strings, "volume", {}, "");
    f.StringVar(&output_, "output", "auto", "");
    f.StringVar(&run_.parent_id, "parent-id", "", "");
    f.StringVar(&run_.subnet_id, "subnet-id", "", "");
    f.StringVar(&run_.name, "name", "", "");
    ASSERT_THAT(f.Parse(args), IsOk());
  }

  Status Apply(const RunConfigSpec* spec) {
    std::set<std::string, std::less<>> given;
    cmd_.Flags().Visit([&given](const flags::Flag& flag) { given.emplace(flag.Name()); });
    return ApplyRunConfig(given, spec, run_, &output_, &entry_,
                          Environment::Of({env_.begin(), env_.end()}));
  }

  RunConfigSpec FullSpec() {
    RunConfigSpec spec;
    spec.path = dir_ + "/quorix.yaml";
    spec.entry = "src/train.py";
    spec.platform = "cpu-d3";
    spec.preset = "4vcpu-16gb";
    spec.image = "python:3.11";
    spec.disk_size = "100Gi";
    spec.timeout = "2h30m";
    spec.env = {"WANDB_API_KEY", "EMPTY", "MODE=train"};
    spec.env_secret = {"API_KEY=secret-id/key"};
    spec.volume = {"storagebucket-x:/data:ro"};
    spec.output = "none-bucket";
    spec.parent_id = "project-e00file";
    spec.subnet_id = "vpcsubnet-e00file";
    spec.name = "from-file";
    return spec;
  }

  Command cmd_{"run"};
  RunImpl run_{/*endpoint=*/false};
  std::string output_;
  std::string entry_;
  std::map<std::string, std::string> env_ = {{"WANDB_API_KEY", "k-123"}, {"EMPTY", ""}};
};

TEST_F(ApplyRunConfigTest, TheFileFillsWhatTheCommandLineLeavesOut) {
  Parse({});
  const RunConfigSpec spec = FullSpec();
  ASSERT_THAT(Apply(&spec), IsOk());
  EXPECT_EQ(entry_, "src/train.py");
  EXPECT_EQ(run_.platform, "cpu-d3");
  EXPECT_EQ(run_.preset, "4vcpu-16gb");
  EXPECT_EQ(run_.image, "python:3.11");
  EXPECT_EQ(run_.disk_size_string, "100Gi");
  EXPECT_EQ(run_.timeout, std::chrono::minutes(150));
  EXPECT_THAT(run_.env_strings, ElementsAre("WANDB_API_KEY=k-123", "EMPTY=", "MODE=train"));
  EXPECT_THAT(run_.env_secret_strings, ElementsAre("API_KEY=secret-id/key"));
  EXPECT_THAT(run_.volume_strings, ElementsAre("storagebucket-x:/data:ro"));
  EXPECT_EQ(output_, "none-bucket");
  EXPECT_EQ(run_.parent_id, "project-e00file");
  EXPECT_EQ(run_.subnet_id, "vpcsubnet-e00file");
  EXPECT_EQ(run_.name, "from-file");
}

TEST_F(ApplyRunConfigTest, AFlagOnTheCommandLineWinsWhateverItsValue) {
  // --image "" and --output auto are set even though they equal the defaults.
  Parse({"--platform",   "gpu-x",     "--image",     "",
         "--timeout",    "3h",        "--env",       "ONLY=1",
         "--env-secret", "S=a/b",     "--volume",    "v:/v",
         "--output",     "auto",      "--parent-id", "project-e00flag",
         "--name",       "flag-name", "--preset",    "p",
         "--disk-size",  "1Ti",       "--subnet-id", "s"});
  entry_ = "main.py";
  RunConfigSpec spec = FullSpec();
  spec.env.push_back("NOT_SET_LOCALLY");  // not looked up: the whole list is discarded
  ASSERT_THAT(Apply(&spec), IsOk());
  EXPECT_EQ(entry_, "main.py");
  EXPECT_EQ(run_.platform, "gpu-x");
  EXPECT_EQ(run_.preset, "p");
  EXPECT_EQ(run_.image, "");
  EXPECT_EQ(run_.disk_size_string, "1Ti");
  EXPECT_EQ(run_.timeout, std::chrono::hours(3));
  EXPECT_THAT(run_.env_strings, ElementsAre("ONLY=1"));
  EXPECT_THAT(run_.env_secret_strings, ElementsAre("S=a/b"));
  EXPECT_THAT(run_.volume_strings, ElementsAre("v:/v"));
  EXPECT_EQ(output_, "auto");
  EXPECT_EQ(run_.parent_id, "project-e00flag");
  EXPECT_EQ(run_.subnet_id, "s");
  EXPECT_EQ(run_.name, "flag-name");
}

TEST_F(ApplyRunConfigTest, ValuesTheFileLeavesEmptyKeepTheDefaults) {
  Parse({});
  run_.image = "flag-default";
  output_ = "auto";
  RunConfigSpec spec;
  spec.path = dir_ + "/quorix.yaml";
  ASSERT_THAT(Apply(&spec), IsOk());
  EXPECT_EQ(run_.image, "flag-default");
  EXPECT_EQ(run_.timeout, std::chrono::hours(1));
  EXPECT_EQ(output_, "auto");
  EXPECT_EQ(entry_, "");
  EXPECT_THAT(run_.env_strings, IsEmpty());

  ASSERT_THAT(Apply(nullptr), IsOk()) << "no configuration, nothing to do";
  EXPECT_EQ(run_.image, "flag-default");
}

TEST_F(ApplyRunConfigTest, ABadTimeoutOrAnUnsetVariableFails) {
  Parse({});
  const std::string path = dir_ + "/quorix.yaml";
  struct Case {
    std::string timeout;
    std::vector<std::string> env;
    std::string message;
  };
  const Case cases[] = {
      {"90", {}, "invalid timeout \"90\" in " + path + ": "},  // a duration needs a unit
      {"1d", {}, "invalid timeout \"1d\" in " + path + ": "},
      {"",
       {"MISSING"},
       "config env \"MISSING\" in " + path + " has no value in the local environment"},
  };
  for (const Case& c : cases) {
    RunConfigSpec spec;
    spec.path = path;
    spec.timeout = c.timeout;
    spec.env = c.env;
    const Status s = Apply(&spec);
    EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>()) << c.message;
    EXPECT_THAT(s, IsErrorWithMessage(StartsWith(c.message)));
  }
  RunConfigSpec zero;
  zero.path = path;
  zero.timeout = "0";
  ASSERT_THAT(Apply(&zero), IsOk()) << "a bare 0 parses; the range is checked later";
  EXPECT_EQ(run_.timeout, std::chrono::nanoseconds(0));
}

TEST(DecorateRunInitErrorTest, AddsTheProjectHintToAMissingDefaultParent) {
  EXPECT_THAT(DecorateRunInitError(Ok()), IsOk());

  const Status missing = Fail(errors::NewInvalidArgumentError(
      Error("resolve parent: no Default Parent ID in the profile")));
  const Status decorated = DecorateRunInitError(missing);
  EXPECT_THAT(decorated, IsErrorWithMessage(
                             "resolve parent: no Default Parent ID in the profile\n\n"
                             "Set the project explicitly with --parent-id PROJECT_ID or parent-id: "
                             "PROJECT_ID in quorix.yaml"));
  EXPECT_THAT(decorated, IsErrorKind<errors::InvalidArgumentError>()) << "the kind is kept";

  const Status other = Fail(errors::NewInternalError(Error("preset lookup failed")));
  EXPECT_THAT(DecorateRunInitError(other), IsErrorWithMessage("preset lookup failed"));
}

class InitRunProjectFilesTest : public RunConfigTest {};

TEST_F(InitRunProjectFilesTest, WritesBothStartersOwnerOnlyAndNeverOverwrites) {
  auto created = InitRunProjectFiles("", dir_);
  ASSERT_THAT(created, IsOk());
  const std::string config = dir_ + "/quorix.yaml";
  const std::string ignore = dir_ + "/.quorixignore";
  EXPECT_THAT(*created, ElementsAre(config, ignore));
  for (const std::string& path : {config, ignore}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
  }
  EXPECT_EQ(ReadConfigFile(config), StarterRunConfig());
  EXPECT_EQ(ReadConfigFile(ignore), StarterIgnoreFile());

  // The starter sets only the entry and the output; the ignore file holds no pattern.
  auto spec = LoadRunConfig(config, dir_);
  ASSERT_THAT(spec, IsOk());
  EXPECT_EQ(spec->entry, "main.py");
  EXPECT_EQ(spec->output, "auto");
  EXPECT_EQ(spec->platform + spec->preset + spec->image + spec->parent_id, "");
  EXPECT_THAT(spec->env, IsEmpty());
  EXPECT_THAT(ParseIgnoreFile(StarterIgnoreFile()).patterns, IsEmpty());
  EXPECT_THAT(ParseIgnoreFile(StarterIgnoreFile()).warnings, IsEmpty());

  // A second run fails and changes nothing.
  std::ofstream(config, std::ios::app) << "platform: mine\n";
  auto again = InitRunProjectFiles("", dir_);
  EXPECT_THAT(again, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(again, IsErrorWithMessage(config + " already exists; edit it or pass --run-config to "
                                                 "choose another path"));
  EXPECT_THAT(ReadConfigFile(config), HasSubstr("platform: mine\n"));
}

TEST_F(InitRunProjectFilesTest, AnExistingIgnoreFileIsLeftAloneAndNotReported) {
  Write(".quorixignore", "mine/\n");
  auto created = InitRunProjectFiles("quorix.yaml", dir_);
  ASSERT_THAT(created, IsOk());
  EXPECT_THAT(*created, ElementsAre(dir_ + "/quorix.yaml"));
  EXPECT_EQ(ReadConfigFile(dir_ + "/.quorixignore"), "mine/\n");
}

TEST_F(InitRunProjectFilesTest, AnotherPathGetsItsIgnoreFileBesideIt) {
  fs::create_directories(dir_ + "/other");
  auto created = InitRunProjectFiles("other/run.yaml", dir_);
  ASSERT_THAT(created, IsOk());
  EXPECT_THAT(*created, ElementsAre(dir_ + "/other/run.yaml", dir_ + "/other/.quorixignore"));
  EXPECT_FALSE(fs::exists(dir_ + "/.quorixignore"));

  // A link in the configuration's place, even a dangling one, is not written through.
  fs::create_symlink(dir_ + "/nowhere", dir_ + "/link.yaml");
  EXPECT_THAT(InitRunProjectFiles("link.yaml", dir_),
              IsErrorWithMessage(HasSubstr("already exists")));
  EXPECT_FALSE(fs::exists(dir_ + "/nowhere"));

  auto no_dir = InitRunProjectFiles("missing/run.yaml", dir_);
  EXPECT_THAT(no_dir, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(no_dir,
              IsErrorWithMessage(StartsWith("create config " + dir_ + "/missing/run.yaml: ")));
}

}  // namespace
}  // namespace quorix::cli::ai
