#include "cli/input/json_field_names.h"

#include <fmt/format.h>

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/json_scan.h"
#include "base/json_string.h"
#include "base/quote.h"
#include "proto/descriptors.h"

namespace quorix::cli::io {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// One pass over the document: each value is read once, so the walk is linear in the
// text whatever its depth (CheckJson bounded that).
class Walk {
 public:
  explicit Walk(std::string_view json) : json_(json) {}

  // One past the value of `field` at `at`, or the fault within it.
  std::expected<size_t, JsonFault> FieldValue(size_t at, const FD& field) {
    if (field.is_map()) {
      if (json_[at] != '{') return JsonValueEnd(json_, at);
      const FD& value = *field.message_type()->map_value();
      return Members(
          at,
          [&](std::string_view key, size_t, size_t value_at) -> std::expected<size_t, JsonFault> {
            path_.push_back(fmt::format("[{}]", Quote(key)));
            auto end = Singular(value_at, value);
            path_.pop_back();
            return end;
          });
    }
    if (field.is_repeated()) {
      if (json_[at] != '[') return JsonValueEnd(json_, at);
      size_t i = SkipJsonSpace(json_, at + 1);
      for (size_t index = 0; i < json_.size() && json_[i] != ']'; ++index) {
        path_.push_back(fmt::format("[{}]", index));
        auto end = Singular(i, field);
        path_.pop_back();
        if (!end) return end;
        i = SkipJsonSpace(json_, *end);
        if (i < json_.size() && json_[i] == ',') i = SkipJsonSpace(json_, i + 1);
      }
      return i + 1;
    }
    return Singular(at, field);
  }

  // One past the object at `at` read as a `type`, or the fault within it.
  std::expected<size_t, JsonFault> Message(size_t at, const pb::Descriptor& type) {
    if (json_[at] != '{') return JsonValueEnd(json_, at);
    const pb::Descriptor* fields = &type;
    if (type.well_known_type() == pb::Descriptor::WELLKNOWNTYPE_ANY) {
      fields = AnyPayload(at);
    } else if (type.well_known_type() != pb::Descriptor::WELLKNOWNTYPE_UNSPECIFIED) {
      fields = nullptr;
    }
    if (fields == nullptr) return JsonValueEnd(json_, at);
    // The name each field was first given under.
    std::map<const FD*, std::string> named;
    return Members(
        at,
        [&](std::string_view name, size_t name_at,
            size_t value_at) -> std::expected<size_t, JsonFault> {
          const FD* field = FindField(*fields, name);
          if (field == nullptr) return JsonValueEnd(json_, value_at);
          auto [first, fresh] = named.try_emplace(field, name);
          if (!fresh && first->second != name) {
            return std::unexpected(JsonFault{name_at, Problem("duplicate field " + Quote(name))});
          }
          path_.push_back(field->name());
          auto end = FieldValue(value_at, *field);
          path_.pop_back();
          return end;
        });
  }

 private:
  using Member = std::function<std::expected<size_t, JsonFault>(std::string_view name,
                                                                size_t name_at, size_t value_at)>;

  std::expected<size_t, JsonFault> Singular(size_t at, const FD& field) {
    if (field.cpp_type() != FD::CPPTYPE_MESSAGE) return JsonValueEnd(json_, at);
    return Message(at, *field.message_type());
  }

  // Calls `member` on each member of the object at `at`; one past the object.
  std::expected<size_t, JsonFault> Members(size_t at, const Member& member) {
    size_t i = SkipJsonSpace(json_, at + 1);
    std::string scratch;
    while (i < json_.size() && json_[i] == '"') {
      auto name = ReadJsonString(json_, i, scratch);
      if (!name) break;
      const std::string key(name->value);
      size_t colon = SkipJsonSpace(json_, name->end);
      if (colon >= json_.size() || json_[colon] != ':') break;
      auto end = member(key, i, SkipJsonSpace(json_, colon + 1));
      if (!end) return end;
      i = SkipJsonSpace(json_, *end);
      if (i >= json_.size() || json_[i] != ',') break;
      i = SkipJsonSpace(json_, i + 1);
    }
    return i + 1;
  }

  // The type an Any's "@type" names, when the schema has it and JSON writes it as fields;
  // else null.
  const pb::Descriptor* AnyPayload(size_t at) {
    std::string url;
    size_t i = SkipJsonSpace(json_, at + 1);
    std::string scratch;
    while (i < json_.size() && json_[i] == '"') {
      auto name = ReadJsonString(json_, i, scratch);
      if (!name) return nullptr;
      const bool is_type = name->value == "@type";
      i = SkipJsonSpace(json_, name->end);
      if (i >= json_.size() || json_[i] != ':') return nullptr;
      i = SkipJsonSpace(json_, i + 1);
      if (is_type) {
        if (i >= json_.size() || json_[i] != '"') return nullptr;
        auto value = ReadJsonString(json_, i, scratch);
        if (!value) return nullptr;
        url = std::string(value->value);
        break;
      }
      i = SkipJsonSpace(json_, JsonValueEnd(json_, i));
      if (i >= json_.size() || json_[i] != ',') return nullptr;
      i = SkipJsonSpace(json_, i + 1);
    }
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos) return nullptr;
    const pb::Descriptor* type = quorix::proto::FindMessageTypeByName(url.substr(slash + 1));
    if (type == nullptr || type->well_known_type() != pb::Descriptor::WELLKNOWNTYPE_UNSPECIFIED)
      return nullptr;
    return type;
  }

  // As the reader finds a field: by its JSON name, else by its own.
  static const FD* FindField(const pb::Descriptor& type, std::string_view name) {
    for (int i = 0; i < type.field_count(); ++i) {
      if (type.field(i)->json_name() == name) return type.field(i);
    }
    return type.FindFieldByName(std::string(name));
  }

  std::string Problem(const std::string& what) const {
    std::string where;
    for (const std::string& part : path_) {
      if (!where.empty() && part.front() != '[') where.push_back('.');
      where += part;
    }
    return where.empty() ? what : where + ": " + what;
  }

  std::string_view json_;
  std::vector<std::string> path_;
};

}  // namespace

std::optional<JsonFault> FindFieldNamedTwice(std::string_view json, const pb::Descriptor& type) {
  const size_t at = SkipJsonSpace(json, 0);
  if (at >= json.size()) return std::nullopt;
  auto walked = Walk(json).Message(at, type);
  if (!walked) return walked.error();
  return std::nullopt;
}

std::optional<JsonFault> FindFieldNamedTwice(std::string_view json, const FD& field) {
  const size_t at = SkipJsonSpace(json, 0);
  if (at >= json.size()) return std::nullopt;
  auto walked = Walk(json).FieldValue(at, field);
  if (!walked) return walked.error();
  return std::nullopt;
}

}  // namespace quorix::cli::io
