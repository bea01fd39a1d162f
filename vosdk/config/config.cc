#include "vosdk/config/config.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

#include "base/excerpt.h"
#include "base/text.h"
#include "base/text_fault.h"
#include "base/utf8.h"
#include "base/yaml/characters.h"
#include "base/yaml/document.h"
#include "base/yaml/mapping_writer.h"
#include "base/yaml/problem.h"
#include "base/yaml/strict_check.h"
#include "base/yaml/value_fault.h"

namespace vosdk::config {
namespace {

using quorix::Error;
using quorix::Result;
using quorix::Status;

std::atomic<size_t> g_decoded{0};

// The file keys in the order of Profile's fields, which is the order they are written in.
constexpr std::array<ProfileField, 15> kFields = {{
    {"endpoint", &Profile::endpoint},
    {"token-file", &Profile::token_file},
    {"token-endpoint", &Profile::token_endpoint},
    {"auth-type", &Profile::auth_type},
    {"federation-endpoint", &Profile::federation_endpoint},
    {"federation-id", &Profile::federation_id},
    {"service-account-id", &Profile::service_account_id},
    {"public-key-id", &Profile::public_key_id},
    {"private-key", &Profile::private_key},
    {"private-key-file-path", &Profile::private_key_file_path},
    {"service-account-credentials-file-path", &Profile::service_account_credentials_file_path},
    {"federated-subject-credentials-file-path", &Profile::federated_subject_credentials_file_path},
    {"parent-id", &Profile::parent_id},
    {"tenant-id", &Profile::tenant_id},
    {"impersonate-service-account-id", &Profile::impersonate_service_account_id},
}};

using quorix::yaml::Node;

std::string_view ShapeName(const Node& node) {
  switch (node.kind) {
    case Node::Kind::kSequence:
      return "a sequence";
    case Node::Kind::kMapping:
      return "a mapping";
    default:
      return node.IsNull() ? "null" : "a string";
  }
}

Error ShapeError(const Node& node, std::string_view where, std::string_view want) {
  return Error(fmt::format("yaml: line {}: {}: cannot decode {} into {}", node.line, where,
                           ShapeName(node), want));
}

// A scalar's text as the file holds it (a byte that is not UTF-8 read through a stand-in
// given back).
std::string TextOf(const Node& node, bool stand_ins) {
  return stand_ins ? quorix::yaml::StandInsAsBytes(node.value) : node.value;
}

// A scalar as a string; null reads as the empty string, like a missing key.
Result<std::string> ReadString(const Node& node, std::string_view where, bool stand_ins) {
  if (node.IsNull()) return std::string();
  if (node.kind != Node::Kind::kScalar) return quorix::Fail(ShapeError(node, where, "a string"));
  return TextOf(node, stand_ins);
}

// Where a profile's key stands, as errors name it: `profile "dev": parent-id`.
std::string ProfileKey(std::string_view profile, std::string_view key) {
  return fmt::format("profile {}: {}", quorix::Quote(profile), key);
}

// CheckText of a profile's value under ProfileKey, the name made only for an error: made
// for every key of every profile it costs more than the rest of a save.
Status CheckValue(std::string_view profile, std::string_view key, std::string_view value) {
  if (quorix::TextFault(value).empty()) return quorix::Ok();
  return quorix::CheckText(ProfileKey(profile, key), value);
}

Status CheckProfileName(std::string_view name) {
  const std::string_view fault = quorix::TextFault(name);
  if (fault.empty()) return quorix::Ok();
  return quorix::Fail(fmt::format("profile name {} {}", quorix::Quote(name), fault));
}

// CheckProfileName of the name that `key` holds, told by where its fault stands in
// `source`, the text the document was read from: unlike a value's fault, which names its
// profile and key, the name alone may not tell which of two alike-looking names it is.
Status CheckProfileNameAt(std::string_view source, const Node& key, std::string_view name) {
  Status checked = CheckProfileName(name);
  if (checked) return checked;
  const quorix::TextPosition at = quorix::yaml::ValueFaultAt(source, key);
  return quorix::Fail("yaml: " +
                      quorix::yaml::ProblemAt(at.line, at.column, checked.error().Message()));
}

// CheckText of a value the file holds: "<where>: line %d, column %d: the value <fault>",
// at the fault in `source`, the text the document was read from.
Status CheckValueAt(std::string_view source, const Node& value, std::string_view where,
                    std::string_view text) {
  const std::string_view fault = quorix::TextFault(text);
  if (fault.empty()) return quorix::Ok();
  const quorix::TextPosition at = quorix::yaml::ValueFaultAt(source, value);
  return quorix::Fail(
      fmt::format("{}: {}", where,
                  quorix::yaml::ProblemAt(at.line, at.column, fmt::format("the value {}", fault))));
}

// CheckValueAt of a profile's value under ProfileKey, the name made only for an error, as
// CheckValue does.
Status CheckProfileValueAt(std::string_view source, const Node& value, std::string_view profile,
                           std::string_view key, std::string_view text) {
  if (quorix::TextFault(text).empty()) return quorix::Ok();
  return CheckValueAt(source, value, ProfileKey(profile, key), text);
}

Result<std::shared_ptr<Profile>> ReadProfile(std::string_view source, const std::string& name,
                                             const Node& node, bool stand_ins) {
  if (node.IsNull()) return std::shared_ptr<Profile>();
  if (node.kind != Node::Kind::kMapping) {
    return quorix::Fail(ShapeError(node, "profiles." + name, "a profile"));
  }
  auto profile = std::make_shared<Profile>();
  profile->name = name;
  for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
    const Node& k = *node.items[i];
    if (k.kind != Node::Kind::kScalar) continue;
    for (const ProfileField& f : kFields) {
      if (f.key != k.value) continue;
      const Node& v = *node.items[i + 1];
      Result<std::string> value = ReadString(v, f.key, stand_ins);
      if (!value) return quorix::Fail(value.error());
      // A value cut at a NUL would name another file or drop an ID without a word.
      if (Status s = CheckProfileValueAt(source, v, name, f.key, *value); !s) {
        return quorix::Fail(s.error());
      }
      (*profile).*f.member = std::move(*value);
    }
  }
  return profile;
}

// `source`: the text `doc` was read from, which a value's fault is told in.
Status Decode(std::string_view source, const quorix::yaml::Document& doc, Config& config,
              bool stand_ins) {
  const Node* root = doc.root();
  if (root == nullptr || root->IsNull()) return quorix::Ok();
  if (root->kind != Node::Kind::kMapping) {
    return quorix::Fail(ShapeError(*root, "top level", "the configuration"));
  }
  std::optional<std::string> default_profile;
  ProfilesConfig profiles;
  for (size_t i = 0; i + 1 < root->items.size(); i += 2) {
    const Node& k = *root->items[i];
    const Node& node = *root->items[i + 1];
    if (k.kind != Node::Kind::kScalar) continue;
    if (k.value == "default") {
      Result<std::string> value = ReadString(node, k.value, stand_ins);
      if (!value) return quorix::Fail(value.error());
      if (Status s = CheckValueAt(source, node, k.value, *value); !s) return s;
      default_profile = std::move(*value);
    } else if (k.value == "profiles") {
      if (node.IsNull()) continue;
      if (node.kind != Node::Kind::kMapping) {
        return quorix::Fail(ShapeError(node, k.value, "a mapping of profiles"));
      }
      for (size_t j = 0; j + 1 < node.items.size(); j += 2) {
        const Node& p = *node.items[j];
        Result<std::string> name = ReadString(p, "profile name", stand_ins);
        if (!name) return quorix::Fail(name.error());
        if (Status s = CheckProfileNameAt(source, p, *name); !s) return s;
        Result<std::shared_ptr<Profile>> profile =
            ReadProfile(source, *name, *node.items[j + 1], stand_ins);
        if (!profile) return quorix::Fail(profile.error());
        profiles[*name] = std::move(*profile);
      }
    }
  }
  if (default_profile) config.default_profile = std::move(*default_profile);
  for (auto& [name, profile] : profiles) config.profiles[name] = std::move(profile);
  return quorix::Ok();
}

}  // namespace

Config NewConfig() { return Config{}; }

Result<std::shared_ptr<Profile>> Config::GetDefaultProfile() const {
  if (default_profile.empty()) {
    if (profiles.empty()) {
      return quorix::Fail(NewError(NewGetProfileError(Error("no profile configured"), profiles)));
    }
    if (profiles.size() > 1) {
      return quorix::Fail(NewError(NewGetProfileError(
          Error("malformed configuration: default profile is empty"), profiles)));
    }
    return profiles.begin()->second;
  }
  Result<std::shared_ptr<Profile>> profile = GetProfile(default_profile);
  if (!profile) return quorix::Fail(NewError(profile.error()));
  return profile;
}

bool Config::HasProfile(std::string_view name) const {
  return profiles.contains(std::string(name));
}

Result<std::shared_ptr<Profile>> Config::GetProfile(std::string_view name) const {
  auto it = profiles.find(std::string(name));
  if (it != profiles.end()) return it->second;
  return quorix::Fail(NewGetProfileError(
      Error(fmt::format("unknown profile {}", quorix::QuotedName(name))), profiles));
}

Status DecodeConfig(std::string_view text, Config& config) {
  g_decoded.fetch_add(1, std::memory_order_relaxed);
  // A merge key and a tagged value (a !!binary one, whose text is base64) would give a
  // profile other values than the file means.
  constexpr quorix::yaml::StrictOptions kRules = {.refuse_merge_keys = true, .refuse_tags = true};
  Result<quorix::yaml::Document> doc = quorix::yaml::ReadStrictly(text, kRules);
  if (doc) {
    Config decoded = config;
    if (Status s = Decode(text, *doc, decoded, false); !s) return s;
    config = std::move(decoded);
    return quorix::Ok();
  }
  const Status refused = quorix::Fail("yaml: " + doc.error().Message());
  // A byte that is not UTF-8 is told by the profile and key that hold it, where the rest
  // of the file reads.
  if (quorix::IsValidUtf8(text)) return refused;
  const std::optional<std::string> stand_ins = quorix::yaml::InvalidBytesAsStandIns(text);
  if (!stand_ins) return refused;
  Result<quorix::yaml::Document> lenient = quorix::yaml::ReadStrictly(*stand_ins, kRules);
  if (!lenient) return refused;
  Config decoded = config;
  if (Status s = Decode(*stand_ins, *lenient, decoded, true); !s) return s;
  return refused;
}

size_t ConfigsDecoded() { return g_decoded.load(std::memory_order_relaxed); }

std::string EncodeConfig(const Config& config) {
  quorix::yaml::MappingWriter w;
  if (!config.default_profile.empty()) w.String("default", config.default_profile);
  w.BeginMap("profiles");
  for (const auto& [name, profile] : config.profiles) {
    if (!profile) {
      w.Null(name);
      continue;
    }
    w.BeginMap(name);
    for (const ProfileField& f : kFields) {
      const std::string& value = (*profile).*f.member;
      if (!value.empty()) w.String(f.key, value);
    }
    w.EndMap();
  }
  w.EndMap();
  return w.Text();
}

Status CheckWritable(const Config& config) {
  if (Status s = quorix::CheckText("default", config.default_profile); !s) return s;
  for (const auto& [name, profile] : config.profiles) {
    if (Status s = CheckProfileName(name); !s) return s;
    if (!profile) continue;
    for (const ProfileField& f : kFields) {
      const std::string& value = (*profile).*f.member;
      if (value.empty()) continue;  // most keys of most profiles
      if (Status s = CheckValue(name, f.key, value); !s) return s;
    }
  }
  return quorix::Ok();
}

quorix::log::Value ProfileLogValue(const Profile* profile) {
  if (profile == nullptr) return quorix::log::Value();
  const Profile& p = *profile;
  return quorix::log::Value(quorix::log::Value::Group{
      {"name", p.name},
      {"endpoint", p.endpoint},
      {"federation-endpoint", p.federation_endpoint},
      {"federation-id", p.federation_id},
      {"service-account-id", p.service_account_id},
      {"public-key-id", p.public_key_id},
      {"private-key-file-path", p.private_key_file_path},
      {"service-account-credentials-file-path", p.service_account_credentials_file_path},
      {"federated-subject-credentials-file-path", p.federated_subject_credentials_file_path},
      {"auth-type", p.auth_type},
      {"parent-id", p.parent_id},
      {"tenant-id", p.tenant_id},
      {"token-file", p.token_file},
      {"token-endpoint", p.token_endpoint},
      {"impersonate-service-account-id", p.impersonate_service_account_id},
  });
}

std::span<const ProfileField> ProfileFields() { return kFields; }

}  // namespace vosdk::config
