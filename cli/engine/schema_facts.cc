#include "cli/engine/schema_facts.h"

#include <set>

#include "base/lines.h"
#include "quorix/annotations.pb.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/services/comments/schema_comments.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;

std::string_view CommentOf(std::string_view full_name) {
  return vosdk::services::comments::LeadingComment(full_name).value_or(std::string_view());
}

std::vector<std::string> CommentLines(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
  return lines;
}

std::optional<Deprecation> FieldDeprecation(const pb::FieldDescriptor& field) {
  if (!field.options().deprecated()) return std::nullopt;
  Deprecation d;
  if (field.options().HasExtension(::quorix::field_deprecation_details)) {
    const ::quorix::DeprecationDetails& details =
        field.options().GetExtension(::quorix::field_deprecation_details);
    d.effective_at = details.effective_at();
    d.description = details.description();
  }
  return d;
}

std::string DeprecationSentence(std::string_view description) {
  if (description.empty()) return "";
  std::string s(description);
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (s.back() != '.') s.push_back('.');
  return s;
}

std::vector<std::string> FieldDescriptionLines(const pb::FieldDescriptor& field) {
  std::vector<std::string> lines = CommentLines(CommentOf(field.full_name()));
  if (auto dep = FieldDeprecation(field); dep && !dep->description.empty()) {
    std::string first = DeprecationSentence(dep->description);
    if (!lines.empty()) {
      first += " " + lines.front();
      lines.erase(lines.begin());
    }
    lines.insert(lines.begin(), std::move(first));
  }
  return lines;
}

bool HasBehavior(const pb::FieldDescriptor& field, std::string_view behavior) {
  const auto& options = field.options();
  const int n = options.ExtensionSize(::quorix::field_behavior);
  for (int i = 0; i < n; ++i) {
    if (::quorix::FieldBehavior_Name(options.GetExtension(::quorix::field_behavior, i)) == behavior)
      return true;
  }
  return false;
}

std::vector<std::string> Behaviors(const pb::FieldDescriptor& field) {
  const auto& options = field.options();
  const int n = options.ExtensionSize(::quorix::field_behavior);
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    out.push_back(::quorix::FieldBehavior_Name(options.GetExtension(::quorix::field_behavior, i)));
  }
  return out;
}

bool IsSensitive(const pb::FieldDescriptor& field) { return vosdk::proto::HidesValue(field); }

namespace {

bool HoldsSensitive(const pb::Descriptor& message, std::set<const pb::Descriptor*>& seen) {
  if (!seen.insert(&message).second) return false;  // a recursive type, already looked at
  for (int i = 0; i < message.field_count(); ++i) {
    const pb::FieldDescriptor& f = *message.field(i);
    if (IsSensitive(f)) return true;
    if (f.message_type() != nullptr && HoldsSensitive(*f.message_type(), seen)) return true;
  }
  return false;
}

}  // namespace

bool HoldsSensitive(const pb::Descriptor& message) {
  std::set<const pb::Descriptor*> seen;
  return HoldsSensitive(message, seen);
}

const pb::OneofDescriptor* RealOneof(const pb::FieldDescriptor& field) {
  return field.real_containing_oneof();
}

}  // namespace quorix::cli::engine
