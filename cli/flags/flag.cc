#include "cli/flags/flag.h"

#include "cli/flags/interned.h"

namespace quorix::cli::flags {

Flag::Flag(Text name, char shorthand, Text usage, Value* value)
    : name_(std::move(name)), usage_(std::move(usage)), value_(value), shorthand_(shorthand) {}

Flag::Flag(Text name, char shorthand, Text usage, std::unique_ptr<Value> value)
    : name_(std::move(name)),
      usage_(std::move(usage)),
      value_(value.get()),
      owned_value_(std::move(value)),
      shorthand_(shorthand) {}

const std::vector<std::string>* Flag::Annotation(std::string_view key) const {
  for (const FlagAnnotation& a : annotations_) {
    if (a.key == key) return a.values.get();
  }
  return nullptr;
}

void Flag::SetAnnotation(std::string_view key, std::vector<std::string> values) {
  SetAnnotationShared(key, std::make_shared<const std::vector<std::string>>(std::move(values)));
}

void Flag::SetAnnotationShared(std::string_view key,
                               std::shared_ptr<const std::vector<std::string>> values) {
  for (FlagAnnotation& a : annotations_) {
    if (a.key == key) {
      a.values = std::move(values);
      return;
    }
  }
  if (annotations_.empty()) annotations_.reserve(2);
  annotations_.push_back(FlagAnnotation{Intern(key), std::move(values)});
}

void Flag::RemoveAnnotation(std::string_view key) {
  for (auto it = annotations_.begin(); it != annotations_.end(); ++it) {
    if (it->key == key) {
      annotations_.erase(it);
      return;
    }
  }
}

std::string Flag::DisplayName() const {
  std::string out;
  if (shorthand_ != 0 && shorthand_deprecated_.empty()) {
    out += '-';
    out += shorthand_;
    out += ", ";
  }
  out += "--";
  out += ShownName();
  return out;
}

}  // namespace quorix::cli::flags
