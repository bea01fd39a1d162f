#include "cli/input/json_decode_error.h"

#include <charconv>
#include <vector>

#include "base/json_scan.h"
#include "base/json_string.h"

namespace quorix::cli::io {
namespace {

namespace pb = google::protobuf;

constexpr std::string_view kCannotFindField = ": Cannot find field.";

struct Member {
  std::string name;
  size_t name_at = 0;
  size_t value_at = 0;
};

// The members of the object at `json[at]`, in their order.
std::vector<Member> Members(std::string_view json, size_t at) {
  std::vector<Member> members;
  size_t i = SkipJsonSpace(json, at + 1);
  std::string scratch;
  while (i < json.size() && json[i] == '"') {
    auto name = ReadJsonString(json, i, scratch);
    if (!name) break;
    Member m{std::string(name->value), i, 0};
    i = SkipJsonSpace(json, name->end);
    if (i >= json.size() || json[i] != ':') break;
    m.value_at = SkipJsonSpace(json, i + 1);
    members.push_back(std::move(m));
    i = SkipJsonSpace(json, JsonValueEnd(json, members.back().value_at));
    if (i >= json.size() || json[i] != ',') break;
    i = SkipJsonSpace(json, i + 1);
  }
  return members;
}

// The elements of the array at `json[at]`, by where each starts.
std::vector<size_t> Elements(std::string_view json, size_t at) {
  std::vector<size_t> elements;
  size_t i = SkipJsonSpace(json, at + 1);
  while (i < json.size() && json[i] != ']') {
    elements.push_back(i);
    i = SkipJsonSpace(json, JsonValueEnd(json, i));
    if (i >= json.size() || json[i] != ',') break;
    i = SkipJsonSpace(json, i + 1);
  }
  return elements;
}

// The member of the object at `json[at]` that sets `field` (by either of its names), or
// that is named `name` when the type has no such field.
std::optional<Member> FindMember(std::string_view json, size_t at, const pb::Descriptor* type,
                                 std::string_view name) {
  if (at >= json.size() || json[at] != '{') return std::nullopt;
  const pb::FieldDescriptor* field =
      type != nullptr ? type->FindFieldByName(std::string(name)) : nullptr;
  for (Member& m : Members(json, at)) {
    if (m.name == name || (field != nullptr && m.name == field->json_name())) return std::move(m);
  }
  return std::nullopt;
}

// One step of a reader's path: a field name and, for a list or a map, the element's index.
struct Step {
  std::string_view name;
  std::optional<size_t> index;
};

std::vector<Step> Steps(std::string_view path) {
  std::vector<Step> steps;
  while (!path.empty()) {
    const size_t dot = path.find('.');
    std::string_view part = path.substr(0, dot);
    Step step{part, std::nullopt};
    if (const size_t open = part.find('['); open != std::string_view::npos && part.back() == ']') {
      step.name = part.substr(0, open);
      size_t index = 0;
      const std::string_view digits = part.substr(open + 1, part.size() - open - 2);
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (ec == std::errc() && end == digits.data() + digits.size()) step.index = index;
    }
    steps.push_back(step);
    if (dot == std::string_view::npos) break;
    path.remove_prefix(dot + 1);
  }
  return steps;
}

// Where the value at `path` stands, with its message type (null when it is no message or
// not known); none when the document has nothing there.
struct Place {
  size_t at = 0;
  const pb::Descriptor* type = nullptr;
};

std::optional<Place> Locate(std::string_view json, const pb::Descriptor& root,
                            std::string_view path) {
  Place place{SkipJsonSpace(json, 0), &root};
  // The entry of a map the previous step chose: its "key" and "value" steps follow.
  std::optional<Member> entry;
  const pb::FieldDescriptor* map_field = nullptr;
  for (const Step& step : Steps(path)) {
    if (entry) {
      if (step.name == "key") {
        place = {entry->name_at, nullptr};
      } else if (step.name == "value") {
        place = {entry->value_at, map_field->message_type()->map_value()->message_type()};
      } else {
        return std::nullopt;
      }
      entry.reset();
      continue;
    }
    const pb::FieldDescriptor* field =
        place.type != nullptr ? place.type->FindFieldByName(std::string(step.name)) : nullptr;
    std::optional<Member> member = FindMember(json, place.at, place.type, step.name);
    if (!member) return std::nullopt;
    place = {member->value_at, field != nullptr ? field->message_type() : nullptr};
    if (!step.index) continue;
    if (json[place.at] == '[') {
      const std::vector<size_t> elements = Elements(json, place.at);
      if (*step.index >= elements.size()) return std::nullopt;
      place.at = elements[*step.index];
    } else if (json[place.at] == '{' && field != nullptr && field->is_map()) {
      std::vector<Member> members = Members(json, place.at);
      if (*step.index >= members.size()) return std::nullopt;
      entry = std::move(members[*step.index]);
      map_field = field;
    } else {
      return std::nullopt;
    }
  }
  if (entry) return Place{entry->name_at, nullptr};
  return place;
}

}  // namespace

JsonDecodeError ParseJsonDecodeError(std::string_view json, const pb::Descriptor& type,
                                     std::string_view message) {
  JsonDecodeError error;
  std::string_view rest = message;
  if (rest.starts_with('(')) {
    const size_t close = rest.find(')');
    if (close == std::string_view::npos) {
      error.problem = std::string(message);
      return error;
    }
    error.path = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    if (rest.starts_with(": ")) {
      // About the value at the path.
      error.problem = std::string(rest.substr(2));
      if (auto place = Locate(json, type, error.path)) error.offset = place->at;
      return error;
    }
    if (rest.starts_with(' ')) rest.remove_prefix(1);
  } else if (rest.starts_with(": ")) {
    // About the document as a whole.
    error.problem = std::string(rest.substr(2));
    error.offset = SkipJsonSpace(json, 0);
    return error;
  }
  // "name: problem", about a member of the object at the path.
  std::optional<Place> object = Locate(json, type, error.path);
  if (rest.ends_with(kCannotFindField)) {
    const std::string_view name = rest.substr(0, rest.size() - kCannotFindField.size());
    error.unknown_field = std::string(name);
    if (object) {
      if (auto member = FindMember(json, object->at, nullptr, name)) error.offset = member->name_at;
    }
    return error;
  }
  const size_t colon = rest.find(": ");
  if (colon == std::string_view::npos) {
    error.problem = std::string(message);
    return error;
  }
  const std::string_view name = rest.substr(0, colon);
  error.problem = std::string(rest.substr(colon + 2));
  if (object) {
    if (auto member = FindMember(json, object->at, object->type, name))
      error.offset = member->value_at;
  }
  error.path = error.path.empty() ? std::string(name) : error.path + "." + std::string(name);
  return error;
}

}  // namespace quorix::cli::io
