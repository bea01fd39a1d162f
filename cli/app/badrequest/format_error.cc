#include "cli/app/badrequest/format_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/output/jsontext/json_text.h"
#include "vosdk/serviceerror/detail.h"
#include "vosdk/serviceerror/service_error.h"

namespace quorix::cli::badrequest {
namespace {

namespace se = ::vosdk::serviceerror;

using FieldMapping = std::function<std::string(const std::string& field_path)>;

// A path part that reads as a decimal integer (optional sign, then digits).
struct Index {
  bool negative = false;
  bool too_large = false;
  long long value = 0;
};
std::optional<Index> ParseIndex(std::string_view part) {
  Index index;
  std::string_view digits = part;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    index.negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() > 18) {
    index.too_large = true;
  } else {
    for (char c : digits) index.value = index.value * 10 + (c - '0');
  }
  if (index.value == 0 && !index.too_large) index.negative = false;  // "-0" is 0
  return index;
}

// Each path once: the related fields in order, then the violation's own field.
std::vector<std::string> ViolationFields(const ::quorix::common::v1::BadRequest::Violation& v) {
  std::vector<std::string> fields;
  const auto add = [&](const std::string& f) {
    if (!f.empty() && std::find(fields.begin(), fields.end(), f) == fields.end()) {
      fields.push_back(f);
    }
  };
  for (const std::string& related : v.related_fields()) add(related);
  add(v.field());
  return fields;
}

std::string FormatBadRequest(const se::BadRequest& detail, const FieldMapping& mapping) {
  std::vector<std::string> lines;
  for (const auto& violation : detail.Violations()) {
    const std::vector<std::string> fields = ViolationFields(violation);
    if (fields.empty()) {
      lines.push_back(violation.message());
      continue;
    }
    std::vector<std::string> mapped;
    mapped.reserve(fields.size());
    for (const std::string& f : fields) mapped.push_back(mapping(f));
    std::string line = fmt::format("{}", fmt::join(mapped, ", "));
    if (!violation.message().empty()) line += ": " + violation.message();
    lines.push_back(std::move(line));
  }
  std::string joined = fmt::format("{}", fmt::join(lines, "\n  "));
  if (!joined.empty()) joined.insert(0, "  ");
  return fmt::format("Bad Request {}: service {}, violations:\n{}", detail.Code(), detail.Service(),
                     joined);
}

}  // namespace

Result<FlagAndJSONPath> FlagNameAndJSONPathByFieldPath(Command& cmd, std::string_view field_path) {
  const flags::FlagSet in_scope = cmd.FlagsInScope();
  std::vector<const flags::Flag*> visit(in_scope.Ordered().begin(), in_scope.Ordered().end());
  std::stable_sort(visit.begin(), visit.end(), [](const flags::Flag* a, const flags::Flag* b) {
    return a->Name() < b->Name();
  });
  const flags::Flag* best = nullptr;
  size_t best_length = 0;
  bool exact = false;
  for (const flags::Flag* flag : visit) {
    const std::vector<std::string>* mask = flag->Annotation(kFieldMask);
    if (mask == nullptr || mask->empty()) continue;
    const std::string& path = mask->front();
    if (!field_path.starts_with(path)) continue;
    if (best == nullptr || path.size() > best_length) {
      best = flag;
      best_length = path.size();
      exact = path.size() == field_path.size();
    }
  }
  if (best == nullptr) {
    return Fail(fmt::format("no flag found for the {} field path", Quote(field_path)));
  }
  FlagAndJSONPath out;
  out.flag_name = "--" + std::string(best->Name());
  if (!exact) out.json_path = std::string(field_path.substr(best_length));
  return out;
}

Result<std::string> JSONStringByPath(std::string_view json_path, std::string_view value) {
  while (!json_path.empty() && json_path.front() == '.') json_path.remove_prefix(1);
  while (!json_path.empty() && json_path.back() == '.') json_path.remove_suffix(1);
  std::vector<std::string_view> parts;
  if (!json_path.empty()) {
    size_t start = 0;
    while (true) {
      const size_t dot = json_path.find('.', start);
      parts.push_back(json_path.substr(start, dot - start));
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
  }
  // Written from the outside in: the openings of every part, the value, then the closings.
  std::string opening;
  std::string closing;
  for (std::string_view part : parts) {
    if (std::optional<Index> index = ParseIndex(part)) {
      // The number as read ("-02" is -2); one too long for 64 bits as its digits.
      const std::string number = index->too_large
                                     ? std::string(part.substr(part.find_first_not_of("+-0")))
                                     : std::to_string(index->value);
      if (index->negative) return Fail(fmt::format("negative array index: -{}", number));
      if (index->too_large || index->value > kMaxArrayIndex) {
        return Fail(fmt::format("array index {} is above the limit of {}", number, kMaxArrayIndex));
      }
      opening += '[';
      for (long long i = 0; i < index->value; ++i) opening += "null,";
      closing.insert(0, "]");
    } else {
      opening += '{';
      io::jsontext::AppendString(opening, part);
      opening += ':';
      closing.insert(0, "}");
    }
  }
  std::string out = std::move(opening);
  io::jsontext::AppendString(out, value);
  out += closing;
  return out;
}

std::optional<std::string> FormatError(Command* cmd, const Error& err) {
  const auto* service_error = err.As<se::Error>();
  if (service_error == nullptr) return std::nullopt;
  const FieldMapping mapping = [cmd](const std::string& field_path) {
    if (cmd == nullptr) return field_path;
    Result<FlagAndJSONPath> flag = FlagNameAndJSONPathByFieldPath(*cmd, field_path);
    if (!flag || flag->flag_name.empty()) return field_path;
    return flag->flag_name;
  };
  bool rendered = false;
  std::string text = service_error->FormatDetails([&](const se::Detail& detail) -> std::string {
    const auto* bad_request = dynamic_cast<const se::BadRequest*>(&detail);
    if (bad_request == nullptr) return "";
    rendered = true;
    return FormatBadRequest(*bad_request, mapping);
  });
  if (!rendered) return std::nullopt;
  return text;
}

}  // namespace quorix::cli::badrequest
