#include "cli/commands/de8v/kubeconfig_node.h"

#include <fmt/format.h>

#include "base/fs/whole_read.h"
#include "base/yaml/problem.h"
#include "base/yaml/scalar.h"

namespace quorix::cli::de8v {
namespace {

// A plain scalar of the file that reads as a number, a boolean or a date stays as the user
// wrote it; every text, whether from the file or the platform, is written by the rule of
// the program's files (a tag is not kept: kubectl writes none).
bool AsWritten(const yaml::Node& node) {
  return node.plain && node.tag.empty() &&
         YamlResolvesToNonString(node.value, kConfigFileYaml.resolution);
}

// What a tree may still take: nodes and bytes of text.
struct Budget {
  size_t nodes = KubeconfigNode::kMaxNodes;
  size_t text_bytes = KubeconfigNode::kMaxTextBytes;
};

// Unfit rather than malformed: the file is valid YAML that the program cannot hold.
Status TooLarge(std::string message) {
  return Fail(Error::Of(quorix::fs::UnfitFileError{}, std::move(message)));
}

Status TakeText(std::string_view text, Budget& budget) {
  if (text.size() > budget.text_bytes) {
    static_assert(quorix::fs::kConfigFile.max_bytes % quorix::fs::kMiB == 0);
    return TooLarge(fmt::format(
        "with its aliases written out, the file would be larger than {} MiB, the most a "
        "kubeconfig may hold",
        quorix::fs::kConfigFile.max_bytes / quorix::fs::kMiB));
  }
  budget.text_bytes -= text.size();
  return Ok();
}

Status Build(const yaml::Node& node, KubeconfigNode& out, Budget& budget) {
  if (budget.nodes == 0) {
    return TooLarge(
        fmt::format("the file's aliases make more than {} nodes", KubeconfigNode::kMaxNodes));
  }
  --budget.nodes;
  switch (node.kind) {
    case yaml::Node::Kind::kScalar:
      if (node.IsNull()) return Ok();
      if (Status s = TakeText(node.value, budget); !s) return s;
      out.kind = KubeconfigNode::Kind::kScalar;
      out.text = node.value;
      out.as_written = AsWritten(node);
      return Ok();
    case yaml::Node::Kind::kSequence:
      out.kind = KubeconfigNode::Kind::kSequence;
      out.items.resize(node.items.size());
      for (size_t i = 0; i < node.items.size(); ++i) {
        if (Status s = Build(*node.items[i], out.items[i], budget); !s) return s;
      }
      return Ok();
    case yaml::Node::Kind::kMapping:
      out.kind = KubeconfigNode::Kind::kMapping;
      out.entries.resize(node.items.size() / 2);
      for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
        const yaml::Node& key = *node.items[i];
        // kubectl reads only texts as keys, and the writer writes only those.
        if (key.kind != yaml::Node::Kind::kScalar || key.IsNull()) {
          return Fail(yaml::ProblemAt(key.line, key.column, "a key that is not a text"));
        }
        if (Status s = TakeText(key.value, budget); !s) return s;
        KubeconfigNode::Entry& entry = out.entries[i / 2];
        entry.key = key.value;
        entry.key_as_written = AsWritten(key);
        if (Status s = Build(*node.items[i + 1], entry.value, budget); !s) return s;
      }
      return Ok();
    case yaml::Node::Kind::kAlias:
      break;
  }
  return Ok();
}

}  // namespace

Result<KubeconfigNode> KubeconfigNode::Of(const yaml::Node& node) {
  KubeconfigNode out;
  Budget budget;
  if (Status s = Build(node, out, budget); !s) return Fail(s.error());
  return out;
}

KubeconfigNode KubeconfigNode::Text(std::string_view text) {
  KubeconfigNode node;
  node.kind = Kind::kScalar;
  node.text = std::string(text);
  return node;
}

KubeconfigNode KubeconfigNode::Sequence() {
  KubeconfigNode node;
  node.kind = Kind::kSequence;
  return node;
}

KubeconfigNode KubeconfigNode::Mapping() {
  KubeconfigNode node;
  node.kind = Kind::kMapping;
  return node;
}

KubeconfigNode KubeconfigNode::Plain(std::string_view text) {
  KubeconfigNode node = Text(text);
  node.as_written = true;
  return node;
}

const KubeconfigNode* KubeconfigNode::Find(std::string_view key) const {
  if (kind != Kind::kMapping) return nullptr;
  for (const Entry& entry : entries) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

KubeconfigNode* KubeconfigNode::Find(std::string_view key) {
  return const_cast<KubeconfigNode*>(std::as_const(*this).Find(key));
}

KubeconfigNode& KubeconfigNode::Set(std::string_view key, KubeconfigNode value) {
  if (KubeconfigNode* existing = Find(key)) return *existing = std::move(value);
  entries.push_back({.key = std::string(key), .value = std::move(value)});
  return entries.back().value;
}

void KubeconfigNode::Write(io::YamlWriter& w) const {
  switch (kind) {
    case Kind::kNull:
      w.Null();
      return;
    case Kind::kScalar:
      if (as_written) {
        w.Number(text);
      } else {
        w.String(text);
      }
      return;
    case Kind::kSequence:
      w.BeginArray(items.size());
      for (const KubeconfigNode& item : items) item.Write(w);
      w.EndArray();
      return;
    case Kind::kMapping:
      w.BeginObject(entries.size());
      for (const Entry& entry : entries) {
        if (entry.key_as_written) {
          w.PlainKey(entry.key);
        } else {
          w.Key(entry.key);
        }
        entry.value.Write(w);
      }
      w.EndObject();
      return;
  }
}

}  // namespace quorix::cli::de8v
