// get-credentials on fakes: the flags as the command binds them, the refusals that come
// before the cluster is asked for (and leave the file alone), the endpoint chosen, and the
// entry written with the note.
#include "cli/commands/de8v/get_credentials.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/commands/de8v/kubeconfig.h"
#include "cli/core/abs_path.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::de8v {
namespace {

namespace fs = std::filesystem;
using quorix::IsErrorKind;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(GetCredentialsFlagsTest, InternalAndExternalAreGivenOnlyWhenOnTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool internal, internal_given, external, external_given;
  };
  for (const Case& c : std::vector<Case>{
           {{"--id", "c"}, false, false, false, false},
           {{"--id", "c", "--internal"}, true, true, false, false},
           {{"--id", "c", "--external=false"}, false, false, false, true},
           {{"--id", "c", "--internal", "--external"}, true, true, true, true},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    flags::FlagSet fs("get-credentials");
    GetCredentialsOptions bound;
    AddGetCredentialsFlags(fs, bound);
    ASSERT_THAT(fs.Parse(c.args), IsOk());
    const GetCredentialsOptions o = ParsedGetCredentialsOptions(bound, fs);
    EXPECT_EQ(o.id, "c");
    EXPECT_EQ(o.internal, c.internal);
    EXPECT_EQ(o.internal_given, c.internal_given);
    EXPECT_EQ(o.external, c.external);
    EXPECT_EQ(o.external_given, c.external_given);
  }
  flags::FlagSet fs("get-credentials");
  GetCredentialsOptions bound;
  AddGetCredentialsFlags(fs, bound);
  const std::vector<std::string> args = {"--id",         "c",  "--context-name", "mine",
                                         "--kubeconfig", "/k", "--force"};
  ASSERT_THAT(fs.Parse(args), IsOk());
  EXPECT_EQ(bound.context_name, "mine");
  EXPECT_EQ(bound.kubeconfig, "/k");
  EXPECT_TRUE(bound.force);
}

::quorix::de8v::v1::Cluster Cluster() {
  ::quorix::de8v::v1::Cluster cluster;
  cluster.mutable_metadata()->set_id("mk8scluster-e00abc");
  cluster.mutable_metadata()->set_name("demo");
  auto* plane = cluster.mutable_status()->mutable_control_plane();
  plane->mutable_endpoints()->set_public_endpoint("https://203.0.113.7:443");
  plane->mutable_endpoints()->set_private_endpoint("https://10.0.0.7:443");
  plane->mutable_auth()->set_cluster_ca_certificate("CA");
  return cluster;
}

// A home of its own: the kubeconfig goes to .kube/config below it.
class GetCredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorix-getcreds-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
  }
  void TearDown() override { fs::remove_all(home_); }

  std::string Kubeconfig() const { return home_ + "/.kube/config"; }
  std::string Read() const {
    std::ifstream in(Kubeconfig());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  GetCredentialsDeps Deps() {
    GetCredentialsDeps d;
    d.check_kubectl = [this](std::ostream& warn) -> Status {
      warn << "kubectl checked\n";
      if (!kubectl_ok_) return Fail(Error("kubectl not found"));
      return Ok();
    };
    d.get_cluster = [this](const std::string& id) -> Result<::quorix::de8v::v1::Cluster> {
      asked_.push_back(id);
      return Cluster();
    };
    d.profile = "dev";
    d.impersonate_service_account_id = "serviceaccount-e00imp";
    d.executable = "/opt/bin/quorix";
    d.home = home_;
    d.io.out = &out_;
    d.io.err = &err_;
    return d;
  }

  std::string home_;
  bool kubectl_ok_ = true;
  std::vector<std::string> asked_;
  std::ostringstream out_, err_;
};

TEST_F(GetCredentialsTest, RefusalsComeBeforeTheClusterAndLeaveNoFile) {
  struct Case {
    std::string name;
    GetCredentialsOptions options;
    bool kubectl_ok;
    std::string error;
    bool bad_input = false;
  };
  const std::vector<Case> cases = {
      {"no kubectl",
       {.id = "c", .internal = true, .internal_given = true},
       false,
       "kubectl not found"},
      {"neither endpoint",
       {.id = "c"},
       true,
       "exactly one of '--internal' or '--external' must be set"},
      {"both endpoints",
       {.id = "c",
        .internal = true,
        .external = true,
        .internal_given = true,
        .external_given = true},
       true,
       "exactly one of '--internal' or '--external' must be set"},
      // Given, even as false, counts: the value does not choose.
      {"both given, one false",
       {.id = "c", .internal = true, .internal_given = true, .external_given = true},
       true,
       "exactly one of '--internal' or '--external' must be set"},
      // A context name kubectl could not keep, told before anything is looked at.
      {"context name with U+FFFE",
       {.id = "c",
        .context_name = "a\xef\xbf\xbe"
                        "b",
        .external = true,
        .external_given = true},
       false,
       "invalid argument \"a\\ufffeb\" for \"--context-name\" flag: the value holds U+FFFE, "
       "which kubectl cannot keep in a name",
       true},
      {"context name with a C1 control",
       {.id = "c",
        .context_name = "\xc2\x9b"
                        "31m"},
       false,
       "invalid argument \"\\u009b31m\" for \"--context-name\" flag: the value holds U+009B, "
       "which kubectl cannot keep in a name",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kubectl_ok_ = c.kubectl_ok;
    Status s = RunGetCredentials(c.options, Deps());
    EXPECT_THAT(s, IsErrorWithMessage(c.error));
    EXPECT_EQ(!s && s.error().Is<errors::BadInputError>(), c.bad_input);
    EXPECT_THAT(asked_, IsEmpty());
    EXPECT_FALSE(fs::exists(Kubeconfig()));
    EXPECT_THAT(out_.str(), IsEmpty());
  }
}

TEST_F(GetCredentialsTest, AFileThatDoesNotParseFailsBeforeTheClusterAndStays) {
  fs::create_directories(home_ + "/.kube");
  std::ofstream(Kubeconfig()) << "clusters: [unclosed\n";
  Status s = RunGetCredentials({.id = "c", .external = true, .external_given = true}, Deps());
  ASSERT_FALSE(s);
  EXPECT_THAT(asked_, IsEmpty());
  EXPECT_EQ(Read(), "clusters: [unclosed\n");
}

// The file is parsed (and strictly checked) once where it stays as read until the rewrite
// takes its lock; where another writer changed it meanwhile (here while the cluster is
// asked for), it is parsed again and that writer's change is kept.
TEST_F(GetCredentialsTest, TheFileIsParsedAgainOnlyWhereItChangedSinceItWasRead) {
  const std::string theirs = "apiVersion: v1\nkind: Config\npreferences:\n  colors: true\n";
  struct Case {
    std::string name;
    bool changed;
    size_t parses;
  };
  for (const Case& c : {Case{"as read", false, 1}, Case{"changed meanwhile", true, 2}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_ + "/.kube");
    fs::create_directories(home_ + "/.kube");
    std::ofstream(Kubeconfig()) << "apiVersion: v1\nkind: Config\n";
    GetCredentialsDeps deps = Deps();
    deps.get_cluster = [&](const std::string&) -> Result<::quorix::de8v::v1::Cluster> {
      if (c.changed) std::ofstream(Kubeconfig()) << theirs;
      return Cluster();
    };
    const size_t before = KubeconfigTextsParsed();
    ASSERT_THAT(RunGetCredentials({.id = "c", .external = true, .external_given = true}, deps),
                IsOk());
    EXPECT_EQ(KubeconfigTextsParsed() - before, c.parses);
    const std::string file = Read();
    EXPECT_THAT(file, HasSubstr("current-context: quorix-de8v-demo-e00abc\n"));
    EXPECT_EQ(file.find("colors: true") != std::string::npos, c.changed) << file;
  }
}

TEST_F(GetCredentialsTest, TheChosenEndpointIsWrittenWithThePluginAndTheNote) {
  struct Case {
    bool internal;
    std::string server;
  };
  for (const Case& c :
       std::vector<Case>{{true, "https://10.0.0.7:443"}, {false, "https://203.0.113.7:443"}}) {
    SCOPED_TRACE(c.server);
    fs::remove_all(home_ + "/.kube");
    out_.str("");
    err_.str("");
    GetCredentialsOptions o{.id = "mk8scluster-e00abc",
                            .internal = c.internal,
                            .external = !c.internal,
                            .internal_given = true,
                            .external_given = true};
    // One of them given: the other is not on the command line.
    (c.internal ? o.external_given : o.internal_given) = false;
    ASSERT_THAT(RunGetCredentials(o, Deps()), IsOk());
    EXPECT_EQ(asked_.back(), "mk8scluster-e00abc");
    EXPECT_EQ(err_.str(), "kubectl checked\n");
    const std::string file = Read();
    EXPECT_THAT(file, HasSubstr("server: " + c.server + "\n"));
    EXPECT_THAT(file, HasSubstr("current-context: quorix-de8v-demo-e00abc\n"));
    EXPECT_THAT(file, HasSubstr("command: /opt/bin/quorix\n"));
    EXPECT_THAT(file, HasSubstr("- \"--profile\"\n          - dev\n"));
    EXPECT_THAT(file, HasSubstr("serviceaccount-e00imp"));
    EXPECT_EQ((fs::status(Kubeconfig()).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(out_.str(),
              "\nContext 'quorix-de8v-demo-e00abc' was added as default to kubeconfig '" +
                  Kubeconfig() +
                  "'.\nCheck connection to cluster using 'kubectl cluster-info --kubeconfig " +
                  Kubeconfig() +
                  "'.\n\nNote, that authentication depends on 'quorix' and its config profile "
                  "'dev'.\nTo access clusters using the Kubernetes API, please use Kubernetes "
                  "Service Account.\n");
  }
}

TEST_F(GetCredentialsTest, AnExistingContextNeedsForce) {
  GetCredentialsOptions o{.id = "c", .external = true, .external_given = true};
  ASSERT_THAT(RunGetCredentials(o, Deps()), IsOk());
  const std::string first = Read();
  Status again = RunGetCredentials(o, Deps());
  ASSERT_FALSE(again);
  EXPECT_THAT(again.error().Message(), HasSubstr("quorix-de8v-demo-e00abc"));
  EXPECT_EQ(Read(), first);
  o.force = true;
  EXPECT_THAT(RunGetCredentials(o, Deps()), IsOk());
}

// The folders a --kubeconfig path needs are made only for a file that is written: a
// refusal after the cluster is asked for, or a write that fails, leaves none of them.
TEST_F(GetCredentialsTest, FoldersAreMadeOnlyForAFileThatIsWritten) {
  const GetCredentialsOptions base{.id = "c", .external = true, .external_given = true};
  GetCredentialsDeps no_certificate = Deps();
  no_certificate.get_cluster = [](const std::string&) -> Result<::quorix::de8v::v1::Cluster> {
    ::quorix::de8v::v1::Cluster c = Cluster();
    c.mutable_status()->mutable_control_plane()->mutable_auth()->clear_cluster_ca_certificate();
    return c;
  };
  GetCredentialsOptions o = base;
  o.kubeconfig = home_ + "/sub/dir/kc";
  EXPECT_THAT(RunGetCredentials(o, no_certificate),
              IsErrorWithMessage("cluster doesn't have certificate"));
  // A path that turns out to be a folder once its folders are made (KUBECONFIG is taken as
  // written): the write fails.
  o.kubeconfig = "";
  GetCredentialsDeps a_folder = Deps();
  a_folder.kubeconfig_env = home_ + "/sub/dir/";
  EXPECT_THAT(RunGetCredentials(o, a_folder),
              IsErrorWithMessage(HasSubstr("not a regular file but a directory")));
  EXPECT_FALSE(fs::exists(home_ + "/sub"));
  EXPECT_THAT(out_.str(), IsEmpty());

  o.kubeconfig = home_ + "/sub/dir/kc";
  ASSERT_THAT(RunGetCredentials(o, Deps()), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("kubeconfig '" + home_ + "/sub/dir/kc'"));
  EXPECT_EQ(fs::status(home_ + "/sub/dir").permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                fs::perms::others_read | fs::perms::others_exec);
}

// --kubeconfig follows the path flags' rule, KUBECONFIG is read as kubectl reads it: what
// either cannot name is bad input, refused before kubectl or the cluster is asked, with no
// file or folder made.
TEST_F(GetCredentialsTest, AKubeconfigPathThatNamesNoFileIsRefusedFirst) {
  const fs::path cwd = fs::current_path();
  fs::current_path(home_);
  GetCredentialsOptions o{.id = "c", .external = true, .external_given = true};
  o.kubeconfig = "~x/y";
  Status s = RunGetCredentials(o, Deps());
  EXPECT_THAT(s, IsErrorWithMessage(
                     "cannot expand \"~x/y\": only \"~\" and \"~/\" name the home directory"));
  EXPECT_THAT(s, IsErrorKind<BadPathError>());
  o.kubeconfig = "";
  GetCredentialsDeps empty_entry = Deps();
  empty_entry.kubeconfig_env = "a:";
  s = RunGetCredentials(o, empty_entry);
  EXPECT_THAT(s, IsErrorKind<errors::BadInputError>());
  EXPECT_THAT(s, IsErrorWithMessage(HasSubstr("picks its empty entry")));
  EXPECT_EQ(err_.str(), "");  // kubectl was not asked
  EXPECT_THAT(asked_, IsEmpty());
  EXPECT_TRUE(fs::is_empty(home_));
  // "~/" is the run's home.
  o.kubeconfig = "~/kc";
  EXPECT_THAT(RunGetCredentials(o, Deps()), IsOk());
  EXPECT_TRUE(fs::exists(home_ + "/kc"));
  fs::current_path(cwd);
}

}  // namespace
}  // namespace quorix::cli::de8v
