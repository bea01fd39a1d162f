#include "cli/commands/de8v/kubeconfig.h"

#include <atomic>

#include "base/base64.h"
#include "base/text.h"
#include "base/text_fault.h"
#include "base/yaml/scalar.h"
#include "base/yaml/strict_check.h"
#include "cli/commands/de8v/kubeconfig_name.h"
#include "cli/flags/builtin_values.h"
#include "cli/output/yaml_writer.h"

namespace quorix::cli::de8v {
namespace {

std::atomic<size_t> texts_parsed{0};

constexpr char kNamePrefix[] = "quorix";

// The list under `key`, made an empty sequence when missing or null.
KubeconfigNode& ListOf(KubeconfigNode& config, std::string_view key) {
  KubeconfigNode* list = config.Find(key);
  if (list == nullptr || list->kind == KubeconfigNode::Kind::kNull) {
    return config.Set(key, KubeconfigNode::Sequence());
  }
  return *list;
}

// The index of the entry named `name` in `list`, or -1.
int IndexOf(const KubeconfigNode& list, std::string_view name) {
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const KubeconfigNode* entry_name = list.items[i].Find("name");
    if (entry_name != nullptr && entry_name->IsText(name)) return static_cast<int>(i);
  }
  return -1;
}

// Puts `entry` in place of the one of its name, or at the end.
void Replace(KubeconfigNode& list, std::string_view name, KubeconfigNode entry) {
  const int i = IndexOf(list, name);
  if (i >= 0) {
    list.items[static_cast<std::size_t>(i)] = std::move(entry);
  } else {
    list.items.push_back(std::move(entry));
  }
}

void RemoveAt(KubeconfigNode& list, int i) { list.items.erase(list.items.begin() + i); }

// Takes over the entries that an earlier version named `earlier`, the entry name as it
// came from the platform, with a character kubectl refuses: they become `entry`'s, so the
// file is one kubectl reads again and keeps one entry of each kind for the cluster. The
// cluster and user entries are dropped (the run writes its own whole), contexts that point
// at them point at `entry`, and the context of that name takes `entry`'s name unless one
// already has it.
void AdoptEarlierEntries(KubeconfigNode& config, std::string_view earlier,
                         const std::string& entry) {
  for (const char* key : {"clusters", "users"}) {
    KubeconfigNode& list = ListOf(config, key);
    for (int i = IndexOf(list, earlier); i >= 0; i = IndexOf(list, earlier)) RemoveAt(list, i);
  }
  KubeconfigNode& contexts = ListOf(config, "contexts");
  for (KubeconfigNode& item : contexts.items) {
    KubeconfigNode* context = item.Find("context");
    if (context == nullptr || !context->IsMapping()) continue;
    for (const char* key : {"cluster", "user"}) {
      KubeconfigNode* ref = context->Find(key);
      if (ref != nullptr && ref->IsText(earlier)) *ref = KubeconfigNode::Text(entry);
    }
  }
  for (int i = IndexOf(contexts, earlier); i >= 0; i = IndexOf(contexts, earlier)) {
    if (IndexOf(contexts, entry) >= 0) {
      RemoveAt(contexts, i);
    } else {
      contexts.items[static_cast<std::size_t>(i)].Set("name", KubeconfigNode::Text(entry));
    }
  }
}

}  // namespace

std::string ShortClusterID(std::string_view id) {
  const std::size_t dash = id.find('-');
  if (dash == std::string_view::npos) return std::string(id);
  std::string_view rest = id.substr(dash + 1);
  return std::string(rest.substr(0, rest.find('-')));
}

size_t KubeconfigTextsParsed() { return texts_parsed.load(std::memory_order_relaxed); }

Result<KubeconfigNode> ParseKubeconfig(const std::optional<std::string>& content) {
  KubeconfigNode config;
  if (content) {
    texts_parsed.fetch_add(1, std::memory_order_relaxed);
    // kubectl refuses a file that is not UTF-8: refused where the first such byte stands.
    if (Status s = CheckDocumentUtf8(*content); !s) {
      return Fail(Error::Wrap("parse kubeconfig", s.error()));
    }
    // A key given twice would keep one value in the rewrite; kubectl refuses it too.
    Result<yaml::Document> doc = yaml::ReadStrictly(*content);
    if (!doc) return Fail(Error::Wrap("parse kubeconfig", doc.error()));
    if (doc->root() != nullptr) {
      Result<KubeconfigNode> tree = KubeconfigNode::Of(*doc->root());
      if (!tree) return Fail(Error::Wrap("parse kubeconfig", tree.error()));
      config = std::move(*tree);
    }
  }
  if (config.kind == KubeconfigNode::Kind::kNull) {
    config = KubeconfigNode::Mapping();
    config.Set("apiVersion", KubeconfigNode::Text("v1"));
    config.Set("kind", KubeconfigNode::Text("Config"));
  }
  if (!config.IsMapping()) return Fail(Error("parse kubeconfig: the document is not a mapping"));
  for (const char* key : {"clusters", "contexts", "users"}) {
    if (!ListOf(config, key).IsSequence()) {
      return Fail(Error(std::string("parse kubeconfig: ") + key + " is not a list"));
    }
  }
  return config;
}

std::string RenderKubeconfig(const KubeconfigNode& config) {
  std::string text;
  io::YamlWriter w(&text, 2, kConfigFileYaml);
  config.Write(w);
  return text;
}

Result<std::string> UpdateKubeconfig(KubeconfigNode& config, const KubeconfigUpdate& u) {
  const std::string earlier_name =
      std::string(kNamePrefix) + "-de8v-" + u.cluster_name + "-" + ShortClusterID(u.cluster_id);
  const std::string entry_name = KubeconfigName(earlier_name);
  const bool adopt = earlier_name != entry_name;
  const std::string context_name = u.context_name.empty() ? entry_name : u.context_name;
  if (u.ca_certificate.empty()) return Fail(Error("cluster doesn't have certificate"));
  if (u.server.empty()) return Fail(Error("cluster has empty endpoint"));
  const bool context_exists = IndexOf(ListOf(config, "contexts"), context_name) >= 0 ||
                              (adopt && context_name == entry_name &&
                               IndexOf(ListOf(config, "contexts"), earlier_name) >= 0);
  if (!u.force && context_exists) {
    return Fail(Error("context with name '" + context_name + "' already exists in kubeconfig '" +
                      u.kubeconfig_path +
                      "'. Use '--force' flag to overwrite existing context or remove manually "
                      "it using 'kubectl config unset contexts." +
                      context_name + "'"));
  }

  if (adopt) AdoptEarlierEntries(config, earlier_name, entry_name);

  KubeconfigNode cluster = KubeconfigNode::Mapping();
  KubeconfigNode& cluster_data = cluster.Set("cluster", KubeconfigNode::Mapping());
  cluster_data.Set("certificate-authority-data",
                   KubeconfigNode::Text(Base64Encode(u.ca_certificate)));
  cluster_data.Set("server", KubeconfigNode::Text(u.server));
  cluster.Set("name", KubeconfigNode::Text(entry_name));
  Replace(ListOf(config, "clusters"), entry_name, std::move(cluster));

  KubeconfigNode args = KubeconfigNode::Sequence();
  for (const std::string& a :
       {std::string("de8v"), std::string("v1"), std::string("cluster"), std::string("get-token"),
        std::string("--profile"), u.profile, std::string("--format"), std::string("json")}) {
    args.items.push_back(KubeconfigNode::Text(a));
  }
  if (!u.impersonate_service_account_id.empty()) {
    args.items.push_back(KubeconfigNode::Text("--impersonate-service-account-id"));
    args.items.push_back(KubeconfigNode::Text(u.impersonate_service_account_id));
  }
  KubeconfigNode user = KubeconfigNode::Mapping();
  user.Set("name", KubeconfigNode::Text(entry_name));
  KubeconfigNode exec = KubeconfigNode::Mapping();
  exec.Set("apiVersion", KubeconfigNode::Text(kExecAPIVersion));
  exec.Set("args", std::move(args));
  exec.Set("command", KubeconfigNode::Text(u.executable));
  exec.Set("env", KubeconfigNode());
  exec.Set("provideClusterInfo", KubeconfigNode::Plain("false"));
  user.Set("user", KubeconfigNode::Mapping()).Set("exec", std::move(exec));
  Replace(ListOf(config, "users"), entry_name, std::move(user));

  KubeconfigNode context = KubeconfigNode::Mapping();
  KubeconfigNode& context_data = context.Set("context", KubeconfigNode::Mapping());
  context_data.Set("cluster", KubeconfigNode::Text(entry_name));
  context_data.Set("user", KubeconfigNode::Text(entry_name));
  context.Set("name", KubeconfigNode::Text(context_name));
  Replace(ListOf(config, "contexts"), context_name, std::move(context));

  // A fresh node: a plain "~" or "null" that kubectl wrote would otherwise stay plain.
  config.Set("current-context", KubeconfigNode::Text(context_name));
  return context_name;
}

}  // namespace quorix::cli::de8v
