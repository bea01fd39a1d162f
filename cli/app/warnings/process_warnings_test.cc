#include "cli/app/warnings/process_warnings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli/core/annotations.h"
#include "cli/core/line_run.h"
#include "cli/core/process_args.h"
#include "cli/core/testing/test_tree.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::warnings {
namespace {

using quorix::common::v1::Warning;
using quorix::common::v1::Warnings;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

Warning Cli(std::string summary, std::string details = "", std::string path = "") {
  Warning w;
  w.set_target(Warning::TARGET_CLI);
  w.set_summary(std::move(summary));
  w.set_details(std::move(details));
  w.set_path(std::move(path));
  return w;
}

Warning Deprecated(std::string summary, std::string path = "quorix.cli.version") {
  Warning w = Cli(std::move(summary), "", std::move(path));
  w.set_code(Warning::CODE_DEPRECATED_TOOL_VERSION);
  return w;
}

// A run of "quorix compute disk create" with the root's global flags, its error stream
// captured, and a container to fill with trailers; each run on a tree of its own.
class ProcessWarningsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = std::make_unique<testing_tree::Captured>([this] { return Build(); });
  }
  std::unique_ptr<Command> Build() {
    auto root = std::make_unique<Command>("quorix");
    auto& pf = root->PersistentFlags();
    pf.StringVar(&profile_, "profile", "", "");
    pf.StringVar(&format_, "format", "", "");
    pf.StringVar(&config_, "config", "", "");
    auto compute = std::make_unique<Command>("compute");
    auto disk = std::make_unique<Command>("disk");
    auto create = testing_tree::Leaf("create");
    create->Flags()
        .StringVar(&size_, "size", "", "")
        .SetAnnotation(kFieldMask, {"spec.size_gibibytes"});
    create->Flags()
        .StringVar(&nics_, "network-interfaces", "", "")
        .SetAnnotation(kFieldMask, {"spec.network_interfaces"});
    disk->AddCommand(std::move(create));
    compute->AddCommand(std::move(disk));
    root->AddCommand(std::move(compute));
    return root;
  }
  Command& Run(std::vector<std::string> args = {"compute", "disk", "create"}) {
    ExecuteResult r = tree_->Run(std::move(args));
    EXPECT_TRUE(r.status) << r.status.error().Message();
    ended_ = r.context;
    flags_ = std::move(r.flags);
    return *r.command;
  }

  void Add(std::vector<Warning> warnings) {
    auto message = std::make_shared<Warnings>();
    for (auto& w : warnings) *message->add_warnings() = std::move(w);
    container_->AddTrailers(std::move(message));
  }

  // Runs the printer; the error stream's text.
  std::string Process(bool* result = nullptr, Command* cmd = nullptr) {
    Command& c = cmd != nullptr ? *cmd : Run();
    tree_->err.str("");
    // As the entry prints them: in the run's context as it ended.
    LineRun shown(c, ended_ ? *ended_ : c.TreeContext());
    bool r = ProcessWarnings(
        c, *container_,
        RunSources{log::Logger(log_), nullptr, config_flag_, flags_ ? &*flags_ : nullptr});
    if (result != nullptr) *result = r;
    return tree_->err.str();
  }

  std::string profile_, format_, config_, size_, nics_;
  // The run's --config, which names the configuration when the run built none.
  std::string config_flag_;
  std::unique_ptr<testing_tree::Captured> tree_;
  std::optional<Context> ended_;         // the context the last run ended in
  std::optional<flags::FlagSet> flags_;  // and the flags it parsed
  std::shared_ptr<headers::Container> container_ = std::make_shared<headers::Container>();
  std::shared_ptr<log::MemoryHandler> log_ = std::make_shared<log::MemoryHandler>();
};

TEST_F(ProcessWarningsTest, NothingToPrint) {
  bool result = true;
  EXPECT_EQ(Process(&result), "");
  EXPECT_FALSE(result);

  container_->AddTrailers(nullptr);
  container_->AddTrailers(std::make_shared<Warnings>());
  Warning console = Cli("for the console");
  console.set_target(Warning::TARGET_CONSOLE);
  Warning tf = Cli("for terraform");
  tf.set_target(Warning::TARGET_TF);
  Warning unspecified = Cli("for nobody");
  unspecified.set_target(Warning::TARGET_UNSPECIFIED);
  Warning details_only = Cli("", "details without a summary");
  Add({console, tf, unspecified, details_only, Cli("")});
  result = true;
  EXPECT_EQ(Process(&result), "");
  EXPECT_FALSE(result);
}

TEST_F(ProcessWarningsTest, GoldenTexts) {
  struct Case {
    const char* name;
    std::vector<Warning> warnings;
    std::string want;
    bool result;
  };
  Warning fallback_only = Cli("");
  fallback_only.set_summary_fallback("use the new field");
  Warning new_version =
      Cli("A new version of quorix is available: 1.2.3", "Update with:\n  quorix update\n",
          std::string(kNewVersionAvailablePath));
  new_version.set_code(Warning::CODE_DEPRECATED_TOOL_VERSION);
  Warning details_fallback = Cli("summary");
  details_fallback.set_details_fallback("plain details");
  const Case cases[] = {
      {"summary fallback only", {fallback_only}, "Warning: use the new field\n\n", false},
      {"two lines of details",
       {Cli("s", "line one\nline two")},
       "Warning: s\n  line one\n  line two\n",
       false},
      {"details fallback", {details_fallback}, "Warning: summary\n  plain details\n", false},
      {"new version notice",
       {new_version},
       "Warning: A new version of quorix is available: 1.2.3\n  Update with:\n    quorix "
       "update\n\n",
       false},
      {"repeats by path and details",
       {Cli("first", "d", "p"), Cli("second", "d", "p"), Cli("third", "d", "q")},
       "Warning: first\n  d\n\nWarning: third\n  d\n",
       false},
      {"errors after warnings",
       {Deprecated("this version is no longer supported"), Cli("a")},
       "Warning: a\n\n\n\nError: this version is no longer supported\n\n",
       true},
      {"two warnings and an error",
       {Cli("a", "", "pa"), Cli("b", "", "pb"), Deprecated("e")},
       "Warning: a\n\n\nWarning: b\n\n\n\nError: e\n\n",
       true},
      {"two errors",
       {Deprecated("e1", "x"), Deprecated("e2", "y")},
       "Error: e1\n\n\nError: e2\n\n",
       true},
      {"trailing blanks go", {Cli("s  ", "d  ")}, "Warning: s  \n  d\n", false},
      {"server escape sequences stripped",
       {Cli("\x1b]0;owned\x07"
            "bad\x1b[2J\x1b[31m",
            "x\x07y\r\nz")},
       "Warning: bad\n  xy\n  z\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    container_ = std::make_shared<headers::Container>();
    Add(c.warnings);
    bool result = !c.result;
    EXPECT_EQ(Process(&result), c.want);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(ProcessWarningsTest, WarningsOfAllTrailersAreGatheredInOrder) {
  Add({Cli("one", "", "1")});
  container_->AddTrailers(nullptr);
  Add({Cli("two", "", "2"), Cli("three", "", "3"), Cli("one again", "", "1")});
  EXPECT_EQ(Process(), "Warning: one\n\n\nWarning: two\n\n\nWarning: three\n\n");
}

// The run's own warnings print among the service's, in the order filed, their texts as the
// program that failed wrote them: no template is read in them, no line end it ended with is
// kept, and two that say the same are still two.
TEST_F(ProcessWarningsTest, TheRunsOwnWarningsAreToldAsTheyAre) {
  const auto own = [&](std::vector<Warning> warnings) {
    auto message = std::make_shared<Warnings>();
    for (auto& w : warnings) *message->add_warnings() = std::move(w);
    container_->AddOwnWarnings(std::move(message));
  };
  Add({Cli("from {{ CLI.Command.Name }}", "d", "p")});
  own({Cli("Pager from env \"MANPAGER\" tried and failed.", "bad {{ option }} {% if x %}\n")});
  own({Cli("Pager from env \"PAGER\" tried and failed.", "bad {{ option }} {% if x %}\n")});
  own({Cli("{{ CLI.Command.Name }}", "two\nlines\n\n")});
  Add({Cli("again from {{ CLI.Command.Name }}", "d", "p")});  // a repeat of the first
  EXPECT_EQ(Process(),
            "Warning: from create\n  d\n\n"
            "Warning: Pager from env \"MANPAGER\" tried and failed.\n"
            "  bad {{ option }} {% if x %}\n\n"
            "Warning: Pager from env \"PAGER\" tried and failed.\n"
            "  bad {{ option }} {% if x %}\n\n"
            "Warning: {{ CLI.Command.Name }}\n  two\n  lines\n");
}

TEST_F(ProcessWarningsTest, TemplatesRenderAgainstTheCommand) {
  struct Case {
    const char* summary;
    const char* want;
  };
  const Case cases[] = {
      {"use {{ 'spec.size_gibibytes' | flag_name }} instead", "use --size instead"},
      {"try {{ 'spec.size_gibibytes' | flag_with_value: '10' }}", "try --size=10"},
      {"try {{ 'spec.network_interfaces.0.subnet_id' | flag_with_value: 'abc' }}",
       "try --network-interfaces='[{\"subnet_id\":\"abc\"}]'"},
      {"{{ CLI.Command.Name }} in {{ CLI.Command.CommandPath }}",
       "create in quorix compute disk create"},
      {"public={{ CLI.Public }} path={{ CLI.Config.Path }}", "public=true path=/etc/quorix.yaml"},
      {"[{{ CLI.ChangedGlobalFlags }}]", "[--format=json --profile=dev]"},
  };
  config_flag_ = "/etc/quorix.yaml";
  Command& cmd =
      Run({"compute", "disk", "create", "--profile", "dev", "--size", "5", "--format", "json"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    container_ = std::make_shared<headers::Container>();
    Warning w = Cli(c.summary);
    w.set_summary_fallback("fallback");
    Add({w});
    EXPECT_EQ(Process(nullptr, &cmd), std::string("Warning: ") + c.want + "\n\n");
  }
}

TEST_F(ProcessWarningsTest, TemplatesThatFailPrintTheirFallback) {
  struct Case {
    const char* summary;
    const char* logged;
    const char* error;
  };
  const Case cases[] = {
      {"{{ 'x' | no_such_filter }}", "Failed to render warning template", "undefined filter"},
      {"use {{ 'status.state' | flag_name }}", "Failed to render warning template",
       "no flag found for the \\\"status.state\\\" field path"},
      {"{{ 'spec.size_gibibytes' | flag_with_value }}", "Failed to render warning template",
       "a value is required"},
      {"{{ 'spec.network_interfaces.-1' | flag_with_value: 'x' }}",
       "Failed to render warning template", "negative array index: -1"},
      {"{% if %}", "Failed to parse warning template", "unexpected end of expression"},
      {"{% include 'secrets' %}", "Failed to parse warning template", "unknown tag"},
      {"{{ unclosed", "Failed to parse warning template", "is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    container_ = std::make_shared<headers::Container>();
    log_ = std::make_shared<log::MemoryHandler>();
    Warning w = Cli(c.summary, "{{ also broken");
    w.set_summary_fallback("the plain summary");
    w.set_details_fallback("the plain details");
    Add({w});
    EXPECT_EQ(Process(), "Warning: the plain summary\n  the plain details\n");
    EXPECT_THAT(log_->Lines(),
                Contains(AllOf(HasSubstr("level=ERROR"), HasSubstr(c.logged),
                               HasSubstr("template="), HasSubstr("error="), HasSubstr(c.error))));
  }
}

TEST_F(ProcessWarningsTest, CleanUpFoldsFallbacksInPlace) {
  Warning same = Cli("text");
  same.set_summary_fallback("text");
  same.set_details("d");
  same.set_details_fallback("d");
  Warning moved = Cli("");
  moved.set_summary_fallback("fb");
  moved.set_details_fallback("dfb");
  Add({same, moved});
  auto [warnings, errors] = CollectWarnings(*container_);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(warnings[0]->summary_fallback(), "");
  EXPECT_EQ(warnings[0]->details_fallback(), "");
  EXPECT_EQ(warnings[1]->summary(), "fb");
  EXPECT_EQ(warnings[1]->summary_fallback(), "");
  EXPECT_EQ(warnings[1]->details(), "dfb");
  // The container's own messages changed.
  EXPECT_EQ(container_->GetTrailers()[0].Warnings->warnings(1).summary(), "fb");
}

TEST(TextWithIndentTest, Table) {
  EXPECT_EQ(TextWithIndent(""), "");
  EXPECT_EQ(TextWithIndent("a"), "  a");
  EXPECT_EQ(TextWithIndent("a\nb\n"), "  a\n  b\n  ");
  EXPECT_EQ(TextWithIndent("\n"), "  \n  ");
}

// Bindings from a real configuration file in a temporary home.
class BindingsTest : public ::testing::Test {
 protected:
  vosdk::config::testing::TempHome home_;
  vosdk::config::testing::ScopedEnv metadata_{"QUORIX_METADATA_HOST", "127.0.0.1:1"};
  vosdk::config::testing::ScopedEnv profile_env_{"QUORIX_PROFILE", nullptr};
  vosdk::config::testing::ScopedEnv endpoint_env_{"QUORIX_ENDPOINT", nullptr};
};

TEST_F(BindingsTest, ConfigurationProfilesAndExecutable) {
  std::string path = home_.Path(".quorix/config.yaml");
  std::filesystem::create_directories(home_.Path(".quorix"));
  std::ofstream(path) << "default: dev\nprofiles:\n    dev:\n        parent-id: project-1\n"
                         "        private-key: SECRET-PEM\n        private-key-file-path: /k.pem\n"
                         "    prod:\n        endpoint: api.prod.example\n";
  auto config = config::NewReader(config::ReaderFlags{});
  ASSERT_TRUE(config::Load(*config, vosdk::conn::CallContext()));
  const char* argv[] = {"/usr/local/bin/quorix", "version"};
  SetProcessArgs(2, argv);

  Command cmd("version");
  liquid::Value::Map bindings =
      BuildBindings(cmd, RunSources{std::nullopt, config, "/from/flag.yaml"});
  liquid::Engine engine;
  auto render = [&](std::string_view t) { return engine.ParseAndRender(t, bindings).value(); };
  EXPECT_EQ(render("{{ CLI.Config.Path }}"), path);
  EXPECT_EQ(render("{% for p in CLI.Config.Profiles %}{{ p[0] }} {% endfor %}"), "dev prod ");
  EXPECT_EQ(render("{{ CLI.Config.Profiles.prod.Endpoint }}"), "api.prod.example");
  EXPECT_EQ(render("{{ CLI.Profile.Name }}/{{ CLI.Profile.ParentID }}"), "dev/project-1");
  EXPECT_EQ(render("{{ CLI.Profile.PrivateKeyFilePath }}"), "/k.pem");
  EXPECT_EQ(render("{{ CLI.Executable }}"), "/usr/local/bin/quorix");
  EXPECT_EQ(render("[{{ CLI.ChangedGlobalFlags }}]"), "[]");
  // The inline key is reachable by no name.
  std::string every = render(
      "{% for p in CLI.Profile %}{{ p[0] }}={{ p[1] }};{% endfor %}"
      "{% for p in CLI.Config.Profiles.dev %}{{ p[0] }}={{ p[1] }};{% endfor %}");
  EXPECT_THAT(every, Not(HasSubstr("SECRET")));
  EXPECT_THAT(every, HasSubstr("ParentID=project-1;"));

  // Without a configuration: the --config value, no profiles.
  liquid::Value::Map bare = BuildBindings(cmd, RunSources{.config_flag = "/from/flag.yaml"});
  EXPECT_EQ(engine
                .ParseAndRender(
                    "{{ CLI.Config.Path }}|{{ CLI.Profile.Name }}|{{ CLI.Config.Profiles }}", bare)
                .value(),
            "/from/flag.yaml||");
}

}  // namespace
}  // namespace quorix::cli::warnings
