#include "cli/commands/ai/jobrun/run_config.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>

#include "base/fs/path_error.h"
#include "base/fs/whole_read.h"
#include "base/text.h"
#include "base/text_fault.h"
#include "base/text_position.h"
#include "base/yaml/value_fault.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/jobrun/run_config_paths.h"
#include "cli/commands/ai/jobrun/run_config_yaml.h"
#include "cli/core/abs_path.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using Node = yaml::Node;

Error InvalidWrap(std::string what, Error cause) {
  return errors::NewInvalidArgumentError(Error::Wrap(what, std::move(cause)));
}

enum class ValueForm { kScalar, kList };

struct KeyField {
  std::string_view canonical;
  ValueForm form;
  std::string RunConfigSpec::*scalar = nullptr;
  std::vector<std::string> RunConfigSpec::*list = nullptr;
};

constexpr KeyField Scalar(std::string_view canonical, std::string RunConfigSpec::*field) {
  return {canonical, ValueForm::kScalar, field, nullptr};
}
constexpr KeyField List(std::string_view canonical,
                        std::vector<std::string> RunConfigSpec::*field) {
  return {canonical, ValueForm::kList, nullptr, field};
}

const KeyField kKeyFields[] = {
    Scalar("entry", &RunConfigSpec::entry),
    Scalar("platform", &RunConfigSpec::platform),
    Scalar("preset", &RunConfigSpec::preset),
    Scalar("image", &RunConfigSpec::image),
    Scalar("disk", &RunConfigSpec::disk_size),
    Scalar("timeout", &RunConfigSpec::timeout),
    List("env", &RunConfigSpec::env),
    List("envsecret", &RunConfigSpec::env_secret),
    List("volume", &RunConfigSpec::volume),
    Scalar("output", &RunConfigSpec::output),
    Scalar("parentid", &RunConfigSpec::parent_id),
    Scalar("subnetid", &RunConfigSpec::subnet_id),
    Scalar("name", &RunConfigSpec::name),
};

// The text of a key as written, for messages: a scalar's text, "*name" for an alias.
std::string KeyText(const Node& key) {
  return key.kind == Node::Kind::kAlias ? "*" + key.value : key.value;
}

// The text of `scalar`, a value of `key`, when it can be passed on: YAML's escapes ("\0",
// "\x00", "\u0000") write a NUL, which would cut the text short where it is used; told at
// the escape in `source`, the text the document was read from.
Result<std::string> ScalarText(std::string_view source, const std::string& path,
                               const std::string& key, const Node& scalar) {
  const std::string_view fault = TextFault(scalar.value);
  if (fault.empty()) return scalar.value;
  const TextPosition at = yaml::ValueFaultAt(source, scalar);
  return Fail(InvalidArgument(fmt::format("config key {} in {}: line {}, column {}: the value {}",
                                          Quote(key), path, at.line, at.column, fault)));
}

Result<std::string> ScalarString(std::string_view source, const std::string& path,
                                 const std::string& key, const Node& value) {
  if (value.kind != Node::Kind::kScalar) {
    return Fail(
        InvalidArgument(fmt::format("config key {} in {} must be a scalar", Quote(key), path)));
  }
  return ScalarText(source, path, key, value);
}

Result<std::vector<std::string>> ParseStringList(std::string_view source, const std::string& path,
                                                 const std::string& key, const Node& value) {
  std::vector<std::string> out;
  switch (value.kind) {
    case Node::Kind::kScalar: {
      auto text = ScalarText(source, path, key, value);
      if (!text) return Fail(text.error());
      if (!text->empty()) out.push_back(std::move(*text));
      return out;
    }
    case Node::Kind::kSequence:
      for (const auto& item : value.items) {
        if (item->kind != Node::Kind::kScalar) {
          return Fail(InvalidArgument(fmt::format(
              "config key {} in {} must contain only scalar strings", Quote(key), path)));
        }
        auto text = ScalarText(source, path, key, *item);
        if (!text) return Fail(text.error());
        out.push_back(std::move(*text));
      }
      return out;
    case Node::Kind::kMapping:
      for (size_t i = 0; i + 1 < value.items.size(); i += 2) {
        const Node& k = *value.items[i];
        const Node& v = *value.items[i + 1];
        if (k.kind != Node::Kind::kScalar || v.kind != Node::Kind::kScalar) {
          return Fail(InvalidArgument(
              fmt::format("config key {} in {} must be a string map", Quote(key), path)));
        }
        auto name = ScalarText(source, path, key, k);
        if (!name) return Fail(name.error());
        auto text = ScalarText(source, path, key, v);
        if (!text) return Fail(text.error());
        out.push_back(*name + "=" + *text);
      }
      return out;
    case Node::Kind::kAlias:
      break;
  }
  return Fail(InvalidArgument(
      fmt::format("config key {} in {} must be a string, list, or map", Quote(key), path)));
}

}  // namespace

Result<std::string> AbsoluteFrom(const std::string& path, const std::string& working_dir) {
  if (!path.empty() && path.front() == '/') return CleanPath(path);
  std::string base = working_dir;
  if (base.empty()) {
    auto cwd = ProcessWorkingDir();
    if (!cwd) return Fail(cwd.error());
    base = *cwd;
  }
  return CleanPath(base + "/" + path);
}

Result<std::string> ProcessWorkingDir() {
  std::string buffer(PATH_MAX, '\0');
  if (getcwd(buffer.data(), buffer.size()) == nullptr) {
    return Fail(quorix::fs::PathError("getwd", ".", errno));
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

std::string NormalizeRunConfigKey(std::string_view key) {
  while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front())))
    key.remove_prefix(1);
  while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.remove_suffix(1);
  std::string out;
  for (char c : key) {
    if (c == '-' || c == '_') continue;
    out += AsciiLower(c);
  }
  if (out == "inputs" || out == "volumes") return "volume";
  if (out == "disksize") return "disk";
  if (out == "envsecrets") return "envsecret";
  return out;
}

Result<std::optional<std::string>> DefaultRunConfigPath(const std::string& working_dir) {
  std::string dir = working_dir;
  if (dir.empty()) {
    auto cwd = ProcessWorkingDir();
    if (!cwd) return Fail(cwd.error());
    dir = *cwd;
  }
  std::string path = CleanPath(dir + "/" + kRunConfigFileName);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return Fail(quorix::fs::PathError("stat", path, errno));
  }
  if (S_ISDIR(st.st_mode)) return std::optional<std::string>();
  return std::optional<std::string>(std::move(path));
}

Result<RunConfigSpec> LoadRunConfig(const std::string& path, const std::string& working_dir) {
  auto abs = AbsoluteFrom(path, working_dir);
  if (!abs) return Fail(InvalidWrap(fmt::format("resolve config {}", path), abs.error()));
  RunConfigSpec spec;
  spec.path = *abs;
  auto text = quorix::fs::ReadWholeFile(spec.path, quorix::fs::kRunConfigFile);
  if (!text) return Fail(InvalidWrap(fmt::format("read config {}", spec.path), text.error()));
  auto doc = ParseRunConfigYaml(*text);
  if (!doc) return Fail(InvalidWrap(fmt::format("parse config {}", spec.path), doc.error()));
  const Node* root = doc->root();
  if (root == nullptr) return spec;
  if (root->kind != Node::Kind::kMapping) {
    return Fail(InvalidArgument(fmt::format("config {} must be a YAML mapping", spec.path)));
  }
  const auto& items = root->items;
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    const Node& key = *items[i];
    const Node& value = *items[i + 1];
    const std::string written = KeyText(key);
    const std::string canonical =
        key.kind == Node::Kind::kScalar ? NormalizeRunConfigKey(key.value) : std::string();
    const auto* field = std::find_if(std::begin(kKeyFields), std::end(kKeyFields),
                                     [&](const KeyField& f) { return f.canonical == canonical; });
    if (field == std::end(kKeyFields)) {
      return Fail(
          InvalidArgument(fmt::format("unknown config key {} in {}", Quote(written), spec.path)));
    }
    if (field->form == ValueForm::kScalar) {
      auto text_value = ScalarString(*text, spec.path, written, value);
      if (!text_value) return Fail(text_value.error());
      spec.*(field->scalar) = std::move(*text_value);
    } else {
      auto list = ParseStringList(*text, spec.path, written, value);
      if (!list) return Fail(list.error());
      spec.*(field->list) = std::move(*list);
    }
  }
  return spec;
}

}  // namespace quorix::cli::ai
