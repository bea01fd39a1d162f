#include "vosdk/config/config.h"

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <optional>

#include "base/excerpt.h"
#include "base/text.h"
#include "base/text_fault.h"
#include "base/text_position.h"
#include "base/utf8.h"
#include "base/yaml/mapping_writer.h"
#include "base/yaml/problem.h"
#include "base/yaml/strict_check.h"

namespace vosdk::config {
namespace {

using quorix::Error;
using quorix::Result;
using quorix::Status;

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

std::string_view ShapeName(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Sequence:
      return "a sequence";
    case YAML::NodeType::Map:
      return "a mapping";
    case YAML::NodeType::Scalar:
      return "a string";
    default:
      return "null";
  }
}

Error ShapeError(const YAML::Node& node, std::string_view where, std::string_view want) {
  return Error(fmt::format("yaml: line {}: {}: cannot decode {} into {}", node.Mark().line + 1,
                           where, ShapeName(node), want));
}

// A scalar as a string; null reads as the empty string, like a missing key.
Result<std::string> ReadString(const YAML::Node& node, std::string_view where) {
  if (node.IsNull()) return std::string();
  if (!node.IsScalar()) return quorix::Fail(ShapeError(node, where, "a string"));
  return node.Scalar();
}

// Where a profile's key stands, as errors name it: `profile "dev": parent-id`.
std::string ProfileKey(std::string_view profile, std::string_view key) {
  return fmt::format("profile {}: {}", quorix::Quote(profile), key);
}

Status CheckProfileName(std::string_view name) {
  const std::string_view fault = quorix::TextFault(name);
  if (fault.empty()) return quorix::Ok();
  return quorix::Fail(fmt::format("profile name {} {}", quorix::Quote(name), fault));
}

// CheckProfileName of the name that `key` of the file `text` holds, told by where the key
// stands: unlike a value's fault, which names its profile and key, the name alone may not
// tell which of two alike-looking names it is.
Status CheckProfileNameAt(std::string_view text, const YAML::Node& key, std::string_view name) {
  Status checked = CheckProfileName(name);
  if (checked || key.Mark().is_null()) return checked;
  const size_t offset = std::min(static_cast<size_t>(std::max(key.Mark().pos, 0)), text.size());
  const quorix::TextPosition at = quorix::TextPositionAt(text, offset);
  return quorix::Fail("yaml: " +
                      quorix::yaml::ProblemAt(at.line, at.column, checked.error().Message()));
}

Result<std::shared_ptr<Profile>> ReadProfile(const std::string& name, const YAML::Node& node) {
  if (node.IsNull()) return std::shared_ptr<Profile>();
  if (!node.IsMap()) return quorix::Fail(ShapeError(node, "profiles." + name, "a profile"));
  auto profile = std::make_shared<Profile>();
  profile->name = name;
  for (const auto& entry : node) {
    if (!entry.first.IsScalar()) continue;
    const std::string& key = entry.first.Scalar();
    for (const ProfileField& f : kFields) {
      if (f.key != key) continue;
      Result<std::string> value = ReadString(entry.second, key);
      if (!value) return quorix::Fail(value.error());
      // A value cut at a NUL would name another file or drop an ID without a word.
      if (Status s = quorix::CheckText(ProfileKey(name, key), *value); !s) {
        return quorix::Fail(s.error());
      }
      (*profile).*f.member = std::move(*value);
    }
  }
  return profile;
}

Status Decode(std::string_view text, const YAML::Node& doc, Config& config) {
  if (doc.IsNull()) return quorix::Ok();
  if (!doc.IsMap()) return quorix::Fail(ShapeError(doc, "top level", "the configuration"));
  std::optional<std::string> default_profile;
  ProfilesConfig profiles;
  for (const auto& entry : doc) {
    if (!entry.first.IsScalar()) continue;
    const std::string& key = entry.first.Scalar();
    if (key == "default") {
      Result<std::string> value = ReadString(entry.second, key);
      if (!value) return quorix::Fail(value.error());
      if (Status s = quorix::CheckText(key, *value); !s) return s;
      default_profile = std::move(*value);
    } else if (key == "profiles") {
      const YAML::Node& node = entry.second;
      if (node.IsNull()) continue;
      if (!node.IsMap()) return quorix::Fail(ShapeError(node, key, "a mapping of profiles"));
      for (const auto& p : node) {
        Result<std::string> name = ReadString(p.first, "profile name");
        if (!name) return quorix::Fail(name.error());
        if (Status s = CheckProfileNameAt(text, p.first, *name); !s) return s;
        Result<std::shared_ptr<Profile>> profile = ReadProfile(*name, p.second);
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
  YAML::Node doc;
  try {
    doc = YAML::Load(std::string(text));
  } catch (const YAML::Exception& e) {
    return quorix::Fail("yaml: " + quorix::yaml::YamlCppProblem(text, e.mark.pos, e.msg));
  } catch (const std::exception& e) {
    return quorix::Fail("yaml: " + quorix::EscapeUnprintable(e.what()));
  }
  // yaml-cpp reads texts that YAML refuses (an unterminated quote runs to the end of the
  // file, a key given twice keeps its last value), and the next write would lose what it
  // did not see: the text must pass the strict reader too. It also reads a merge key as a
  // key named "<<" and a tagged value as its bare text (a !!binary one as its base64),
  // which would give a profile other values than the file means. A byte that is not UTF-8
  // is told by the decoding below where it can name the profile and key.
  const Status strict =
      quorix::yaml::CheckStrictly(text, {.refuse_merge_keys = true, .refuse_tags = true});
  if (!strict && quorix::IsValidUtf8(text))
    return quorix::Fail("yaml: " + strict.error().Message());
  Config decoded = config;
  try {
    if (Status s = Decode(text, doc, decoded); !s) return s;
  } catch (const std::exception& e) {
    return quorix::Fail("yaml: " + quorix::EscapeUnprintable(e.what()));
  }
  if (!strict) return quorix::Fail("yaml: " + strict.error().Message());
  config = std::move(decoded);
  return quorix::Ok();
}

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
      if (Status s = quorix::CheckText(ProfileKey(name, f.key), (*profile).*f.member); !s) {
        return s;
      }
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
