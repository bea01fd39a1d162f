#include "cli/core/annotations.h"

namespace quorix::cli {

bool HasAnnotation(const Command& cmd, std::string_view key) {
  return cmd.Annotation(key).has_value();
}

bool AnnotationIs(const Command& cmd, std::string_view key, std::string_view value) {
  const auto v = cmd.Annotation(key);
  return v && *v == value;
}

bool AnnotationNotEmpty(const Command& cmd, std::string_view key) {
  const auto v = cmd.Annotation(key);
  return v && !v->empty();
}

void AppendAnnotationItem(Command& cmd, std::string_view key, std::string_view item) {
  const auto v = cmd.Annotation(key);
  if (!v) {
    cmd.SetAnnotation(key, item);
    return;
  }
  std::string joined(*v);
  joined += '|';
  joined += item;
  cmd.SetAnnotation(key, std::move(joined));
}

bool FlagAnnotationIsTrue(const flags::Flag& flag, std::string_view key) {
  const auto* values = flag.Annotation(key);
  return values != nullptr && values->size() == 1 && (*values)[0] == "true";
}

}  // namespace quorix::cli
