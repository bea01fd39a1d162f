#include "cli/core/annotations.h"

namespace quorix::cli {

bool HasAnnotation(const Command& cmd, std::string_view key) { return cmd.Annotation(key) != nullptr; }

bool AnnotationIs(const Command& cmd, std::string_view key, std::string_view value) {
  const std::string* v = cmd.Annotation(key);
  return v != nullptr && *v == value;
}

bool AnnotationNotEmpty(const Command& cmd, std::string_view key) {
  const std::string* v = cmd.Annotation(key);
  return v != nullptr && !v->empty();
}

void AppendAnnotationItem(Command& cmd, std::string_view key, std::string_view item) {
  const std::string* v = cmd.Annotation(key);
  if (v == nullptr) {
    cmd.SetAnnotation(key, std::string(item));
    return;
  }
  std::string joined = *v;
  joined += '|';
  joined += item;
  cmd.SetAnnotation(key, std::move(joined));
}

bool FlagAnnotationIsTrue(const flags::Flag& flag, std::string_view key) {
  const auto* values = flag.Annotation(key);
  return values != nullptr && values->size() == 1 && (*values)[0] == "true";
}

}  // namespace quorix::cli
