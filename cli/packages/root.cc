#include "cli/packages/root.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>

#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"

namespace quorix::cli::generated {
namespace {

// A group of this layer, or a position that a command package fills with a version group.
enum class Kind { kGroup, kPosition };

struct Entry {
  std::string_view path;  // the words below the root
  Kind kind;
};

constexpr Kind G = Kind::kGroup;
constexpr Kind P = Kind::kPosition;

// The layer in pre-order: every group is followed by its children, in attachment order.
// The service groups come in the order the generated root attaches them.
constexpr Entry kTable[] = {
    {"ai", G},
    {"ai v1", P},
    {"alerting", G},
    {"alerting v1alpha1", G},
    {"applications", G},
    {"applications v1", P},
    {"applications v1alpha1", P},
    {"applications v2", P},
    {"audit", G},
    {"audit v2", P},
    {"billing", G},
    {"billing v1", P},
    {"billing v1alpha1", P},
    {"builder", G},
    {"builder v1", G},
    {"capacity", G},
    {"capacity v1", P},
    {"compute", G},
    {"compute v1", P},
    {"compute v2", P},
    {"connect", G},
    {"connect v1", G},
    {"dns", G},
    {"dns infra", G},
    {"dns infra v1", P},
    {"dns v1", P},
    {"dns v1alpha1", P},
    {"edge", G},
    {"edge v1", G},
    {"firewall", G},
    {"firewall v1", G},
    {"iam", G},
    {"iam v1", P},
    {"iam v2", P},
    {"kms", G},
    {"kms v1", P},
    {"kms v1alpha1", P},
    {"logging", G},
    {"logging v1", P},
    {"maintenance", G},
    {"maintenance v1alpha1", P},
    {"de8v", G},
    {"de8v v1", P},
    {"de8v v1alpha1", P},
    {"monitoring", G},
    {"monitoring v1", G},
    {"msp", G},
    {"msp airflow", G},
    {"msp airflow v1alpha1", P},
    {"msp backbone", G},
    {"msp backbone v1alpha1", P},
    {"msp code", G},
    {"msp code v1alpha1", P},
    {"msp comfyui", G},
    {"msp comfyui v1alpha1", P},
    {"msp flowise", G},
    {"msp flowise v1alpha1", P},
    {"msp grafana", G},
    {"msp grafana v1alpha1", P},
    {"msp ik8s", G},
    {"msp ik8s postgresql", G},
    {"msp ik8s postgresql v1alpha1", P},
    {"msp inference", G},
    {"msp inference v1alpha1", P},
    {"msp keycloak", G},
    {"msp keycloak v1alpha1", P},
    {"msp labelstudio", G},
    {"msp labelstudio v1alpha1", P},
    {"msp mariadb", G},
    {"msp mariadb v1alpha1", P},
    {"msp milvus", G},
    {"msp milvus v1alpha1", P},
    {"msp mlflow", G},
    {"msp mlflow v1alpha1", P},
    {"msp mysql", G},
    {"msp mysql v1alpha1", P},
    {"msp notebook", G},
    {"msp notebook v1alpha1", P},
    {"msp ollama", G},
    {"msp ollama v1alpha1", P},
    {"msp openwebui", G},
    {"msp openwebui v1alpha1", P},
    {"msp postgresql", G},
    {"msp postgresql v1alpha1", P},
    {"msp qdrant", G},
    {"msp qdrant v1alpha1", P},
    {"msp sglang", G},
    {"msp sglang v1alpha1", P},
    {"msp skypilot", G},
    {"msp skypilot v1alpha1", P},
    {"msp slurm", G},
    {"msp slurm v1alpha1", P},
    {"msp sparkconnect", G},
    {"msp sparkconnect v1alpha1", P},
    {"msp v1alpha1", P},
    {"msp v1alpha1 resource", G},
    {"msp vllm", G},
    {"msp vllm v1alpha1", P},
    {"keepcask", G},
    {"keepcask v1", P},
    {"quotas", G},
    {"quotas v1", P},
    {"registry", G},
    {"registry v1", P},
    {"sched", G},
    {"sched legacy", G},
    {"sched legacy gantrix", G},
    {"sched legacy gantrix v1alpha1", G},
    {"sched legacy v1alpha1", G},
    {"sched legacy v1alpha1 resource", G},
    {"tuckhold", G},
    {"tuckhold v1", G},
    {"shell", G},
    {"shell v1alpha1", G},
    {"gantrix", G},
    {"gantrix v1alpha1", G},
    {"storage", G},
    {"storage v1", P},
    {"storage v1alpha1", P},
    {"tunnel", G},
    {"tunnel v1", P},
    {"vpc", G},
    {"vpc v1", P},
    {"vpc v1alpha1", P},
};
constexpr size_t kTableSize = sizeof(kTable) / sizeof(kTable[0]);

constexpr size_t Depth(std::string_view path) {
  size_t depth = 1;
  for (char c : path) depth += c == ' ' ? 1 : 0;
  return depth;
}

constexpr std::string_view LastWord(std::string_view path) {
  const size_t space = path.rfind(' ');
  return space == std::string_view::npos ? path : path.substr(space + 1);
}

// The builder and the receiver of a position; either may be null.
struct Source {
  const VersionGroupBuilder* build = nullptr;
  const engine::BuiltCommandReceiver* receive = nullptr;
};
using Sources = std::map<std::string_view, Source>;

// Builds the entry at `i` and, below it, the entries that follow it one level deeper;
// every child is complete before it is attached.
Result<std::unique_ptr<Command>> BuildEntry(size_t& i, const Sources& sources) {
  const Entry& entry = kTable[i++];
  const std::string_view name = LastWord(entry.path);
  std::unique_ptr<Command> node;
  if (entry.kind == Kind::kPosition) {
    if (auto it = sources.find(entry.path); it != sources.end() && it->second.build != nullptr) {
      const Source& source = it->second;
      const engine::BuiltCommandReceiver none;
      node = (*source.build)(source.receive != nullptr ? *source.receive : none);
      if (node == nullptr) {
        return Fail(fmt::format("version group {} built no command", Quote(entry.path)));
      }
      if (node->Name() != name) {
        return Fail(
            fmt::format("version group {} built as {}", Quote(entry.path), Quote(node->Name())));
      }
    }
  }
  if (node == nullptr) node = NewGroup(name);
  const size_t depth = Depth(entry.path);
  while (i < kTableSize && Depth(kTable[i].path) == depth + 1) {
    Result<std::unique_ptr<Command>> child = BuildEntry(i, sources);
    if (!child) return child;
    node->AddCommand(std::move(*child));
  }
  return node;
}

struct Registered {
  std::string path;
  VersionGroupBuilder build;
};

std::vector<Registered>& Registry() {
  static std::vector<Registered> registry;
  return registry;
}

// Sets the `member` of the source at position `path` to `value`, once; `done` says what a
// second one would do to the position.
template <typename T>
Status SetOnce(Sources& by_path, std::string_view path, const T* Source::*member, const T* value,
               std::string_view done) {
  const std::span<const std::string_view> positions = VersionGroupPaths();
  if (std::find(positions.begin(), positions.end(), path) == positions.end()) {
    return Fail(fmt::format("no version group position {}", Quote(path)));
  }
  const T*& at = by_path[path].*member;
  if (at != nullptr) return Fail(fmt::format("version group {} {} twice", Quote(path), done));
  at = value;
  return Ok();
}

}  // namespace

std::span<const std::string_view> VersionGroupPaths() {
  static const std::vector<std::string_view> paths = [] {
    std::vector<std::string_view> out;
    for (const Entry& e : kTable) {
      if (e.kind == Kind::kPosition) out.push_back(e.path);
    }
    return out;
  }();
  return paths;
}

Result<std::unique_ptr<Command>> BuildGeneratedRoot(std::span<const VersionGroupSource> sources,
                                                    std::span<const BuiltCommandsTo> receivers) {
  Sources by_path;
  for (const VersionGroupSource& source : sources) {
    if (Status s = SetOnce(by_path, source.path, &Source::build, &source.build, "registered"); !s) {
      return Fail(s.error());
    }
  }
  for (const BuiltCommandsTo& receiver : receivers) {
    if (Status s =
            SetOnce(by_path, receiver.path, &Source::receive, &receiver.receive, "handed over");
        !s) {
      return Fail(s.error());
    }
  }
  auto root = NewGroup("quorix");
  for (size_t i = 0; i < kTableSize;) {
    Result<std::unique_ptr<Command>> group = BuildEntry(i, by_path);
    if (!group) return group;
    root->AddCommand(std::move(*group));
  }
  return root;
}

void RegisterVersionGroup(std::string_view path, VersionGroupBuilder build) {
  Registry().push_back(Registered{std::string(path), std::move(build)});
}

Result<std::unique_ptr<Command>> TakeGeneratedRoot() {
  std::vector<Registered> registered = std::move(Registry());
  Registry().clear();
  std::vector<VersionGroupSource> sources;
  sources.reserve(registered.size());
  for (const Registered& r : registered) sources.push_back(VersionGroupSource{r.path, r.build});
  return BuildGeneratedRoot(sources);
}

Result<std::unique_ptr<Command>> BuildRegisteredRoot(
    const std::function<bool(std::string_view path)>& keep,
    std::span<const BuiltCommandsTo> receivers) {
  std::vector<VersionGroupSource> sources;
  sources.reserve(Registry().size());
  for (const Registered& r : Registry()) {
    if (keep(r.path)) sources.push_back(VersionGroupSource{r.path, r.build});
  }
  return BuildGeneratedRoot(sources, receivers);
}

}  // namespace quorix::cli::generated
