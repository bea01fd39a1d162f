#include "cli/commands/de8v/kubeconfig.h"

#include <exception>

#include "base/base64.h"
#include "base/text.h"
#include "base/text_fault.h"
#include "base/yaml/problem.h"
#include "base/yaml/scalar.h"
#include "base/yaml/strict_check.h"
#include "cli/commands/de8v/kubeconfig_name.h"
#include "cli/flags/builtin_values.h"
#include "cli/output/yaml_writer.h"

namespace quorix::cli::de8v {
namespace {

constexpr char kNamePrefix[] = "quorix";

// The list under `key`, made an empty sequence when missing or null.
YAML::Node ListOf(YAML::Node& config, const char* key) {
  YAML::Node list = config[key];
  if (!list.IsDefined() || list.IsNull()) {
    config[key] = YAML::Node(YAML::NodeType::Sequence);
    list = config[key];
  }
  return list;
}

// The index of the entry named `name` in `list`, or -1.
int IndexOf(const YAML::Node& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const YAML::Node& entry = list[i];
    if (entry.IsMap() && entry["name"] && entry["name"].IsScalar() &&
        entry["name"].Scalar() == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Puts `entry` in place of the one of its name, or at the end.
void Replace(YAML::Node list, std::string_view name, const YAML::Node& entry) {
  const int i = IndexOf(list, name);
  if (i >= 0) {
    list[static_cast<std::size_t>(i)] = entry;
  } else {
    list.push_back(entry);
  }
}

// Takes over the entries that an earlier version named `earlier`, the entry name as it
// came from the platform, with a character kubectl refuses: they become `entry`'s, so the
// file is one kubectl reads again and keeps one entry of each kind for the cluster. The
// cluster and user entries are dropped (the run writes its own whole), contexts that point
// at them point at `entry`, and the context of that name takes `entry`'s name unless one
// already has it.
void AdoptEarlierEntries(YAML::Node& config, std::string_view earlier, const std::string& entry) {
  for (const char* key : {"clusters", "users"}) {
    YAML::Node list = ListOf(config, key);
    for (int i = IndexOf(list, earlier); i >= 0; i = IndexOf(list, earlier)) {
      list.remove(static_cast<std::size_t>(i));
    }
  }
  YAML::Node contexts = ListOf(config, "contexts");
  for (YAML::Node item : contexts) {
    if (!item.IsMap() || !item["context"].IsMap()) continue;
    for (const char* key : {"cluster", "user"}) {
      YAML::Node ref = item["context"][key];
      if (ref.IsScalar() && ref.Scalar() == earlier) ref = YAML::Node(entry);
    }
  }
  for (int i = IndexOf(contexts, earlier); i >= 0; i = IndexOf(contexts, earlier)) {
    if (IndexOf(contexts, entry) >= 0) {
      contexts.remove(static_cast<std::size_t>(i));
    } else {
      contexts[static_cast<std::size_t>(i)]["name"] = YAML::Node(entry);
    }
  }
}

// A scalar as a plain one read from a file is: kept as written when it reads as something
// else than a text.
YAML::Node PlainScalar(const char* text) {
  YAML::Node node(text);
  node.SetTag("?");
  return node;
}

// The first key in `node` that is not a text (a collection, a null), or none.
std::optional<YAML::Mark> NonTextKey(const YAML::Node& node) {
  if (node.IsSequence()) {
    for (const YAML::Node& item : node) {
      if (auto mark = NonTextKey(item)) return mark;
    }
  } else if (node.IsMap()) {
    for (const auto& entry : node) {
      if (!entry.first.IsScalar()) return entry.first.Mark();
      if (auto mark = NonTextKey(entry.second)) return mark;
    }
  }
  return std::nullopt;
}

// A plain scalar of the file that reads as a number, a boolean or a date stays as the user
// wrote it; every text, whether from the file or the platform, is written by the rule of
// the program's files (a tag is not kept: kubectl writes none).
bool KeptAsWritten(const YAML::Node& node) {
  return node.Tag() == "?" && YamlResolvesToNonString(node.Scalar(), kConfigFileYaml.resolution);
}

void Write(const YAML::Node& node, io::YamlWriter& w) {
  switch (node.Type()) {
    case YAML::NodeType::Undefined:
    case YAML::NodeType::Null:
      w.Null();
      return;
    case YAML::NodeType::Scalar:
      if (KeptAsWritten(node)) {
        w.Number(node.Scalar());
      } else {
        w.String(node.Scalar());
      }
      return;
    case YAML::NodeType::Sequence:
      w.BeginArray(node.size());
      for (const YAML::Node& item : node) Write(item, w);
      w.EndArray();
      return;
    case YAML::NodeType::Map:
      w.BeginObject(node.size());
      for (const auto& entry : node) {
        if (KeptAsWritten(entry.first)) {
          w.PlainKey(entry.first.Scalar());
        } else {
          w.Key(entry.first.Scalar());
        }
        Write(entry.second, w);
      }
      w.EndObject();
      return;
  }
}

}  // namespace

std::string ShortClusterID(std::string_view id) {
  const std::size_t dash = id.find('-');
  if (dash == std::string_view::npos) return std::string(id);
  std::string_view rest = id.substr(dash + 1);
  return std::string(rest.substr(0, rest.find('-')));
}

Result<YAML::Node> ParseKubeconfig(const std::optional<std::string>& content) {
  YAML::Node config;
  if (content) {
    // kubectl refuses a file that is not UTF-8, and the reader below would keep such bytes
    // and write them back: refused here, where the first of them stands.
    if (Status s = CheckDocumentUtf8(*content); !s) {
      return Fail(Error::Wrap("parse kubeconfig", s.error()));
    }
    try {
      config = YAML::Load(*content);
    } catch (const YAML::Exception& e) {
      return Fail(Error("parse kubeconfig: " + yaml::YamlCppProblem(*content, e.mark.pos, e.msg)));
    } catch (const std::exception& e) {
      return Fail(Error("parse kubeconfig: " + EscapeUnprintable(e.what())));
    }
    // yaml-cpp takes texts that kubectl refuses (an unterminated quote runs to the end of
    // the file, a key given twice keeps its last value), and the rewrite would lose what it
    // did not see.
    if (Status s = yaml::CheckStrictly(*content); !s) {
      return Fail(Error::Wrap("parse kubeconfig", s.error()));
    }
    // kubectl reads only texts as keys, and the writer writes only those.
    if (auto mark = NonTextKey(config)) {
      return Fail(Error("parse kubeconfig: " +
                        yaml::YamlCppProblem(*content, mark->pos, "a key that is not a text")));
    }
  }
  if (!config.IsDefined() || config.IsNull()) {
    config = YAML::Node(YAML::NodeType::Map);
    config["apiVersion"] = "v1";
    config["kind"] = "Config";
  }
  if (!config.IsMap()) return Fail(Error("parse kubeconfig: the document is not a mapping"));
  for (const char* key : {"clusters", "contexts", "users"}) {
    YAML::Node list = ListOf(config, key);
    if (!list.IsSequence()) {
      return Fail(Error(std::string("parse kubeconfig: ") + key + " is not a list"));
    }
  }
  return config;
}

std::string RenderKubeconfig(const YAML::Node& config) {
  std::string text;
  io::YamlWriter w(&text, 2, kConfigFileYaml);
  Write(config, w);
  return text;
}

Result<std::string> UpdateKubeconfig(YAML::Node& config, const KubeconfigUpdate& u) {
  const std::string earlier_name =
      std::string(kNamePrefix) + "-de8v-" + u.cluster_name + "-" + ShortClusterID(u.cluster_id);
  const std::string entry_name = KubeconfigName(earlier_name);
  const bool adopt = earlier_name != entry_name;
  const std::string context_name = u.context_name.empty() ? entry_name : u.context_name;
  if (u.ca_certificate.empty()) return Fail(Error("cluster doesn't have certificate"));
  if (u.server.empty()) return Fail(Error("cluster has empty endpoint"));
  YAML::Node contexts = ListOf(config, "contexts");
  const bool context_exists =
      IndexOf(contexts, context_name) >= 0 ||
      (adopt && context_name == entry_name && IndexOf(contexts, earlier_name) >= 0);
  if (!u.force && context_exists) {
    return Fail(Error("context with name '" + context_name + "' already exists in kubeconfig '" +
                      u.kubeconfig_path +
                      "'. Use '--force' flag to overwrite existing context or remove manually "
                      "it using 'kubectl config unset contexts." +
                      context_name + "'"));
  }

  if (adopt) AdoptEarlierEntries(config, earlier_name, entry_name);

  YAML::Node cluster;
  cluster["cluster"]["certificate-authority-data"] = Base64Encode(u.ca_certificate);
  cluster["cluster"]["server"] = u.server;
  cluster["name"] = entry_name;
  Replace(ListOf(config, "clusters"), entry_name, cluster);

  YAML::Node args(YAML::NodeType::Sequence);
  for (const std::string& a :
       {std::string("de8v"), std::string("v1"), std::string("cluster"), std::string("get-token"),
        std::string("--profile"), u.profile, std::string("--format"), std::string("json")}) {
    args.push_back(a);
  }
  if (!u.impersonate_service_account_id.empty()) {
    args.push_back("--impersonate-service-account-id");
    args.push_back(u.impersonate_service_account_id);
  }
  YAML::Node user;
  user["name"] = entry_name;
  YAML::Node exec;
  exec["apiVersion"] = kExecAPIVersion;
  exec["args"] = args;
  exec["command"] = u.executable;
  exec["env"] = YAML::Node(YAML::NodeType::Null);
  exec["provideClusterInfo"] = PlainScalar("false");
  user["user"]["exec"] = exec;
  Replace(ListOf(config, "users"), entry_name, user);

  YAML::Node context;
  context["context"]["cluster"] = entry_name;
  context["context"]["user"] = entry_name;
  context["name"] = context_name;
  Replace(contexts, context_name, context);

  // A fresh node: the one of the file keeps its tag, and a plain one that kubectl wrote
  // would make "~" or "null" plain too.
  config["current-context"] = YAML::Node(context_name);
  return context_name;
}

}  // namespace quorix::cli::de8v
