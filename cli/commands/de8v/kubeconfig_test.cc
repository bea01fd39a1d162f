#include "cli/commands/de8v/kubeconfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fs/whole_read.h"

namespace quorix::cli::de8v {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::literals;

// A tree as the assertions walk it: a missing key or element is no node.
struct View {
  const KubeconfigNode* node = nullptr;
  View operator[](std::string_view key) const { return {node ? node->Find(key) : nullptr}; }
  View operator[](int i) const {
    if (node == nullptr || !node->IsSequence() || i >= static_cast<int>(node->items.size())) {
      return {};
    }
    return {&node->items[static_cast<size_t>(i)]};
  }
  size_t size() const {
    return node == nullptr ? 0 : node->IsSequence() ? node->items.size() : node->entries.size();
  }
  std::string Scalar() const { return node != nullptr && node->IsScalar() ? node->text : ""; }
  std::vector<View> Items() const {
    std::vector<View> items;
    if (node != nullptr) {
      for (const KubeconfigNode& item : node->items) items.push_back({&item});
    }
    return items;
  }
  explicit operator bool() const { return node != nullptr; }
};

KubeconfigUpdate Update() {
  return {.cluster_name = "demo",
          .cluster_id = "mk8scluster-e00abc",
          .server = "https://203.0.113.7:443",
          .ca_certificate = "CA",
          .context_name = "",
          .profile = "dev",
          .impersonate_service_account_id = "",
          .executable = "/usr/local/bin/quorix",
          .force = false,
          .kubeconfig_path = "/home/ann/.kube/config"};
}

TEST(KubeconfigTest, NewFileHoldsExactlyTheEntry) {
  auto config = ParseKubeconfig(std::nullopt);
  ASSERT_TRUE(config) << config.error().Message();
  auto context = UpdateKubeconfig(*config, Update());
  ASSERT_TRUE(context) << context.error().Message();
  EXPECT_EQ(*context, "quorix-de8v-demo-e00abc");
  EXPECT_EQ(RenderKubeconfig(*config), R"(apiVersion: v1
kind: Config
clusters:
  - cluster:
      certificate-authority-data: Q0E=
      server: https://203.0.113.7:443
    name: quorix-de8v-demo-e00abc
contexts:
  - context:
      cluster: quorix-de8v-demo-e00abc
      user: quorix-de8v-demo-e00abc
    name: quorix-de8v-demo-e00abc
users:
  - name: quorix-de8v-demo-e00abc
    user:
      exec:
        apiVersion: client.authentication.k8s.io/v1beta1
        args:
          - de8v
          - v1
          - cluster
          - get-token
          - "--profile"
          - dev
          - "--format"
          - json
        command: /usr/local/bin/quorix
        env: null
        provideClusterInfo: false
current-context: quorix-de8v-demo-e00abc
)");
}

TEST(KubeconfigTest, OtherEntriesStayAndOwnEntriesAreReplacedWhole) {
  auto config = ParseKubeconfig(std::string(R"(apiVersion: v1
kind: Config
preferences: {colors: true}
clusters:
- name: other
  cluster: {server: https://other}
- name: quorix-de8v-demo-e00abc
  cluster: {server: https://old, insecure-skip-tls-verify: true}
users:
- name: other
  user: {token: secret}
contexts:
- name: other
  context: {cluster: other, user: other, namespace: ns}
current-context: other
)"));
  ASSERT_TRUE(config) << config.error().Message();
  KubeconfigUpdate u = Update();
  u.context_name = "mine";
  u.impersonate_service_account_id = "serviceaccount-e00sa";
  ASSERT_TRUE(UpdateKubeconfig(*config, u));
  const View c{&*config};
  ASSERT_EQ(c["clusters"].size(), 2u);
  EXPECT_EQ(c["clusters"][0]["cluster"]["server"].Scalar(), "https://other");
  EXPECT_EQ(c["clusters"][1]["cluster"].size(), 2u) << "no setting of the old entry is kept";
  EXPECT_EQ(c["clusters"][1]["cluster"]["server"].Scalar(), "https://203.0.113.7:443");
  EXPECT_EQ(c["users"][0]["user"]["token"].Scalar(), "secret");
  EXPECT_EQ(c["users"][1]["user"]["exec"]["args"][9].Scalar(), "serviceaccount-e00sa");
  EXPECT_EQ(c["contexts"][0]["context"]["namespace"].Scalar(), "ns");
  EXPECT_EQ(c["contexts"][1]["name"].Scalar(), "mine");
  EXPECT_EQ(c["contexts"][1]["context"]["cluster"].Scalar(), "quorix-de8v-demo-e00abc");
  EXPECT_EQ(c["current-context"].Scalar(), "mine");
  EXPECT_EQ(c["preferences"]["colors"].Scalar(), "true");
}

TEST(KubeconfigTest, RefusalsChangeNothing) {
  const std::string existing =
      "contexts:\n- name: quorix-de8v-demo-e00abc\n  context: {cluster: a, user: a}\n";
  struct Case {
    const char* name;
    KubeconfigUpdate update;
    std::string error;
  };
  KubeconfigUpdate no_ca = Update();
  no_ca.ca_certificate.clear();
  no_ca.server.clear();
  KubeconfigUpdate no_server = Update();
  no_server.server.clear();
  const std::vector<Case> cases = {
      {"no certificate, whatever the endpoint", no_ca, "cluster doesn't have certificate"},
      {"no endpoint", no_server, "cluster has empty endpoint"},
      {"existing context", Update(),
       "context with name 'quorix-de8v-demo-e00abc' already exists in kubeconfig "
       "'/home/ann/.kube/config'. Use '--force' flag to overwrite existing context or remove "
       "manually it using 'kubectl config unset contexts.quorix-de8v-demo-e00abc'"},
  };
  for (const Case& c : cases) {
    auto config = ParseKubeconfig(existing);
    ASSERT_TRUE(config);
    const std::string before = RenderKubeconfig(*config);
    auto result = UpdateKubeconfig(*config, c.update);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().Message(), c.error) << c.name;
    EXPECT_EQ(RenderKubeconfig(*config), before) << c.name;
  }
  auto config = ParseKubeconfig(existing);
  KubeconfigUpdate forced = Update();
  forced.force = true;
  ASSERT_TRUE(UpdateKubeconfig(*config, forced));
  EXPECT_EQ(View{&*config}["contexts"].size(), 1u);
  EXPECT_EQ(View{&*config}["contexts"][0]["context"]["user"].Scalar(), "quorix-de8v-demo-e00abc");
}

TEST(KubeconfigTest, ParseErrors) {
  for (const char* text : {"[1, 2]", "clusters: 3\n", "a: [\n"}) {
    auto config = ParseKubeconfig(std::string(text));
    ASSERT_FALSE(config) << text;
    EXPECT_THAT(config.error().Message(), HasSubstr("parse kubeconfig")) << text;
  }
  // The file's bytes reach the message escaped; a byte that is not UTF-8 is found where
  // it stands, wherever in the file.
  const struct {
    std::string text;
    std::string message;
  } quoting[] = {
      {"apiVersion: v1\nusers:\n- \"\\\xff\"\n",
       "parse kubeconfig: line 3, column 5: a byte that is not UTF-8: \\xff"},
      {"apiVersion: v1\nkind: Config\ncurrent-context: a\xc3\n",
       "parse kubeconfig: line 3, column 19: a byte that is not UTF-8: \\xc3"},
      {"users:\n- \"\\\x1b\"\n",
       "parse kubeconfig: line 2, column 5: control characters are not allowed: \\x1b"},
  };
  for (const auto& c : quoting) {
    auto config = ParseKubeconfig(c.text);
    ASSERT_FALSE(config) << c.text;
    EXPECT_THAT(config.error().Message(), HasSubstr(c.message));
    EXPECT_EQ(config.error().Message().find_first_of("\x1b\xff\xc3"), std::string::npos);
  }
  // What kubectl refuses, whether a lenient reader would take it or not, is refused with its
  // line and column (a quote left open where it opens).
  const std::string keep =
      "clusters:\n- cluster:\n    server: https://k\n  name: keepme\n"
      "contexts:\n- context:\n    cluster: keepme\n    user: keepme\n  name: keepme\n"
      "users:\n- name: keepme\n  user:\n    token: t\n";
  const struct {
    std::string name, text, message;
  } malformed[] = {
      {"unterminated double quote", "preferences:\n  colors: \"true\n" + keep,
       "parse kubeconfig: line 2, column 11: "},
      {"unterminated single quote", "preferences:\n  colors: 'true\n" + keep,
       "parse kubeconfig: line 2, column 11: "},
      {"a key twice", keep + "current-context: keepme\ncurrent-context: other\n",
       "parse kubeconfig: line 15, column 1: key \"current-context\" given twice"},
      {"unclosed flow collection", "preferences: {colors: true\n" + keep,
       "parse kubeconfig: line 1, column 14: flow mapping without a closing brace"},
      {"tab as indentation", "preferences:\n\tcolors: true\n" + keep,
       "parse kubeconfig: line 2, column "},
  };
  for (const auto& c : malformed) {
    SCOPED_TRACE(c.name);
    auto config = ParseKubeconfig(c.text);
    ASSERT_FALSE(config);
    EXPECT_THAT(config.error().Message(), ::testing::StartsWith(c.message));
  }
  auto empty = ParseKubeconfig(std::string(""));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(View{&*empty}["users"].node->IsSequence());
}

// Names from the platform and the command line, and the texts of the file's other entries,
// come back from the written file as they were, however a YAML reader would take them raw;
// what the user wrote plain as a number or a boolean stays so. A name made of a platform
// text that kubectl cannot keep comes back without those characters; such a text is never
// a context name given by the user (the command refuses it).
TEST(KubeconfigTest, EveryTextReadsBackAsItWas) {
  struct Case {
    std::string text;
    std::string name;  // the entry name's piece made of it
  };
  const std::vector<Case> texts = {
      {"=", "="},
      {"<<", "<<"},
      {"~", "~"},
      {"y", "y"},
      {"N", "N"},
      {"yes", "yes"},
      {"off", "off"},
      {"null", "null"},
      {"123", "123"},
      {"0x1F", "0x1F"},
      {"1:30", "1:30"},
      {"2024-05-01", "2024-05-01"},
      {".inf", ".inf"},
      {"...", "..."},
      {"---", "---"},
      {"-x", "-x"},
      {"a: b", "a: b"},
      {"a #b", "a #b"},
      {" lead", " lead"},
      {"trail ", "trail "},
      {"'q'", "'q'"},
      {"\"q\"", "\"q\""},
      {"tab\tx", "tabx"},
      {"nul\0x"s, "nulx"},
      {"esc\x1b", "esc"},
      {"del\x7f", "del"},
      {"c1\xc2\x80", "c1"},
      {"nel\xc2\x85x", "nelx"},
      {"ls\xe2\x80\xa8x", "lsx"},
      {"ps\xe2\x80\xa9x", "psx"},
      {"\xef\xbb\xbf"
       "bom",
       "\xef\xbb\xbf"
       "bom"},
      {"nc\xef\xbf\xbe", "nc"},
      {"nc\xef\xbf\xbf", "nc"},
      {"two\nlines", "twolines"},
      {"h\xc3\xa9llo \xf0\x9f\x98\x80", "h\xc3\xa9llo \xf0\x9f\x98\x80"},
  };
  const std::string existing =
      "apiVersion: v1\nkind: Config\npreferences: {colors: true, n: 3, when: 2024-01-01, "
      "quoted: \"true\"}\nclusters: []\ncontexts: []\nusers: []\n";
  for (const Case& t : texts) {
    const std::string& text = t.text;
    SCOPED_TRACE(::testing::PrintToString(text));
    auto config = ParseKubeconfig(existing);
    ASSERT_TRUE(config) << config.error().Message();
    config->Find("preferences")->Set(text, KubeconfigNode::Text(text));
    KubeconfigUpdate u = Update();
    u.cluster_name = text;
    const std::string entry = "quorix-de8v-" + t.name + "-e00abc";
    const std::string context = t.name == text ? text : entry;
    if (t.name == text) u.context_name = text;
    ASSERT_TRUE(UpdateKubeconfig(*config, u));
    const std::string written = RenderKubeconfig(*config);

    auto again = ParseKubeconfig(written);
    ASSERT_TRUE(again) << again.error().Message() << "\n" << written;
    const View c{&*again};
    EXPECT_EQ(c["current-context"].Scalar(), context) << written;
    EXPECT_EQ(c["contexts"][0]["name"].Scalar(), context) << written;
    EXPECT_EQ(c["clusters"][0]["name"].Scalar(), entry) << written;
    EXPECT_EQ(c["users"][0]["name"].Scalar(), entry) << written;
    EXPECT_EQ(c["preferences"][text].Scalar(), text) << written;
    EXPECT_THAT(written, HasSubstr("colors: true\n"));
    EXPECT_THAT(written, HasSubstr("n: 3\n"));
    EXPECT_THAT(written, HasSubstr("when: 2024-01-01\n"));
    EXPECT_THAT(written, HasSubstr("quoted: \"true\"\n"));
    EXPECT_THAT(written, HasSubstr("provideClusterInfo: false\n"));
    // The file stays one that the next run rewrites, with the text where it was.
    u.force = true;
    ASSERT_TRUE(UpdateKubeconfig(*again, u));
    EXPECT_EQ(RenderKubeconfig(*again), written);
  }
}

// A file that an earlier version wrote with the cluster's name as the platform gave it:
// kubectl reads none of it. The run takes those entries over under the name it makes now,
// so the file is one kubectl reads again, with one entry of each kind for the cluster and
// the user's own contexts still pointing at it.
TEST(KubeconfigTest, EntriesAnEarlierVersionNamedWithCharactersKubectlRefusesAreTakenOver) {
  const std::string earlier = R"(apiVersion: v1
kind: Config
clusters:
- name: other
  cluster: {server: https://other}
- name: "quorix-de8v-a\ufffeb-e00abc"
  cluster: {server: https://old}
users:
- name: "quorix-de8v-a\ufffeb-e00abc"
  user: {token: old}
- name: other
  user: {token: secret}
contexts:
- name: "quorix-de8v-a\ufffeb-e00abc"
  context: {cluster: "quorix-de8v-a\ufffeb-e00abc", user: "quorix-de8v-a\ufffeb-e00abc", namespace: ns}
- name: mine
  context: {cluster: "quorix-de8v-a\ufffeb-e00abc", user: "quorix-de8v-a\ufffeb-e00abc"}
- name: other
  context: {cluster: other, user: other}
current-context: "quorix-de8v-a\ufffeb-e00abc"
)";
  const std::string entry = "quorix-de8v-ab-e00abc";
  auto Names = [](View list) {
    std::vector<std::string> names;
    for (View item : list.Items()) names.push_back(item["name"].Scalar());
    return names;
  };
  auto Targets = [](View contexts) {
    std::vector<std::string> targets;
    for (View item : contexts.Items()) {
      targets.push_back(item["context"]["cluster"].Scalar() + " " +
                        item["context"]["user"].Scalar());
    }
    return targets;
  };
  KubeconfigUpdate u = Update();
  u.cluster_name =
      "a\xef\xbf\xbe"
      "b";

  // Its context is the cluster's context: without --force it stands, nothing changed.
  auto config = ParseKubeconfig(earlier);
  ASSERT_TRUE(config) << config.error().Message();
  const std::string before = RenderKubeconfig(*config);
  auto refused = UpdateKubeconfig(*config, u);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().Message(), HasSubstr("context with name '" + entry + "'"));
  EXPECT_EQ(RenderKubeconfig(*config), before);

  u.force = true;
  ASSERT_TRUE(UpdateKubeconfig(*config, u));
  const View c{&*config};
  EXPECT_THAT(Names(c["clusters"]), ::testing::ElementsAre("other", entry));
  EXPECT_THAT(Names(c["users"]), ::testing::ElementsAre("other", entry));
  EXPECT_THAT(Names(c["contexts"]), ::testing::ElementsAre(entry, "mine", "other"));
  EXPECT_THAT(Targets(c["contexts"]),
              ::testing::ElementsAre(entry + " " + entry, entry + " " + entry, "other other"));
  EXPECT_FALSE(c["contexts"][0]["context"]["namespace"]) << "--force replaces it whole";
  EXPECT_EQ(c["users"][0]["user"]["token"].Scalar(), "secret");
  const std::string written = RenderKubeconfig(*config);
  EXPECT_THAT(written, Not(HasSubstr("\\ufffe")));
  EXPECT_THAT(written, Not(HasSubstr("\xef\xbf\xbe")));

  // With a context of its own name, the earlier context keeps what the user set on it.
  config = ParseKubeconfig(earlier);
  ASSERT_TRUE(config);
  u.force = false;
  u.context_name = "mine2";
  ASSERT_TRUE(UpdateKubeconfig(*config, u));
  EXPECT_THAT(Names(c["contexts"]), ::testing::ElementsAre(entry, "mine", "other", "mine2"));
  EXPECT_EQ(c["contexts"][0]["context"]["namespace"].Scalar(), "ns");
  EXPECT_THAT(Targets(c["contexts"]),
              ::testing::ElementsAre(entry + " " + entry, entry + " " + entry, "other other",
                                     entry + " " + entry));
  EXPECT_THAT(Names(c["clusters"]), ::testing::ElementsAre("other", entry));
  EXPECT_THAT(RenderKubeconfig(*config), Not(HasSubstr("\\ufffe")));
}

// kubectl writes the current context plain; the one the run sets is written by the rule
// of every text, so a context named "~" or "null" is not read back as none.
TEST(KubeconfigTest, TheCurrentContextIsQuotedWhateverTheFileHad) {
  for (const char* name : {"~", "null", "<<", "3"}) {
    SCOPED_TRACE(name);
    auto config = ParseKubeconfig(std::string("current-context: other\n"));
    ASSERT_TRUE(config);
    KubeconfigUpdate u = Update();
    u.context_name = name;
    ASSERT_TRUE(UpdateKubeconfig(*config, u));
    auto again = ParseKubeconfig(RenderKubeconfig(*config));
    ASSERT_TRUE(again);
    EXPECT_EQ(View{&*again}["current-context"].Scalar(), name);
    EXPECT_THAT(RenderKubeconfig(*config),
                HasSubstr(std::string("current-context: \"") + name + "\"\n"));
  }
}

TEST(KubeconfigTest, AKeyThatIsNotATextIsRefused) {
  for (const char* text : {"users: []\npreferences:\n  [a, b]: c\n", "users: []\n~: x\n"}) {
    auto config = ParseKubeconfig(std::string(text));
    ASSERT_FALSE(config) << text;
    EXPECT_THAT(config.error().Message(),
                ::testing::MatchesRegex("parse kubeconfig: line [23], column [13]: a key that is "
                                        "not a text"));
  }
}

// The file `a: &a <scalar>` with `copies` aliases of it in a list: one scalar, written
// out `copies` + 1 times.
std::string CopiesOf(const std::string& scalar, int copies) {
  std::string text = "users: []\na: &a " + scalar + "\nb: [";
  for (int i = 0; i < copies; ++i) text += i == 0 ? "*a" : ", *a";
  return text + "]\n";
}

// A small file can make a huge tree through aliases: refused as unfit once the tree has
// more nodes than the bound, or more text than a file that is read again may hold; under
// that, what is written can still be larger (escapes lengthen), which only the save tells.
TEST(KubeconfigTest, ATreeTheAliasesMakeTooLargeIsRefusedAsUnfit) {
  std::string nodes = "users: []\nl0: &l0 x\n";
  for (int i = 1; i <= 7; ++i) {
    nodes += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [";
    for (int j = 0; j < 10; ++j) nodes += (j == 0 ? "*l" : ", *l") + std::to_string(i - 1);
    nodes += "]\n";
  }
  const std::string mib(1024 * 1024, 'x');
  // 5 MiB of U+2028, written as "\u2028": twice as many bytes.
  std::string separators = "\"";
  for (int i = 0; i < 5 * 1024 * 1024 / 3; ++i) separators += "\\L";
  separators += "\"";
  enum class Want { kWritten, kReadOnlyToBeRefusedWhenSaved, kRefused };
  const std::string refused =
      "parse kubeconfig: with its aliases written out, the file would be larger than 16 MiB, "
      "the most a kubeconfig may hold";
  const struct {
    std::string name, text;
    Want want;
    std::string error;
  } cases[] = {
      {"ten million nodes", nodes, Want::kRefused,
       "parse kubeconfig: the file's aliases make more than 1000000 nodes"},
      {"17 MiB of text", CopiesOf(mib, 16), Want::kRefused, refused},
      {"15 MiB of text", CopiesOf(mib, 14), Want::kWritten, ""},
      {"15 MiB of line separators", CopiesOf(separators, 2), Want::kReadOnlyToBeRefusedWhenSaved,
       ""},
  };
  constexpr size_t kBound = 16 * 1024 * 1024;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = ParseKubeconfig(c.text);
    switch (c.want) {
      case Want::kWritten:
        ASSERT_TRUE(config) << config.error().Message();
        EXPECT_LE(RenderKubeconfig(*config).size(), kBound);
        break;
      case Want::kReadOnlyToBeRefusedWhenSaved:
        ASSERT_TRUE(config) << config.error().Message();
        EXPECT_GT(RenderKubeconfig(*config).size(), kBound);
        break;
      case Want::kRefused:
        ASSERT_FALSE(config);
        EXPECT_EQ(config.error().Message(), c.error);
        EXPECT_TRUE(config.error().Is<quorix::fs::UnfitFileError>());
        break;
    }
  }
}

TEST(KubeconfigTest, ShortClusterID) {
  EXPECT_EQ(ShortClusterID("mk8scluster-e00abc"), "e00abc");
  EXPECT_EQ(ShortClusterID("a-b-c"), "b");
  EXPECT_EQ(ShortClusterID("plain"), "plain");
  EXPECT_EQ(ShortClusterID("trailing-"), "");
}

}  // namespace
}  // namespace quorix::cli::de8v
