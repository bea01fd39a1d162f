#include "cli/flags/flag.h"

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
  if (!annotations_) return nullptr;
  const auto it = annotations_->find(key);
  return it == annotations_->end() ? nullptr : &it->second;
}

void Flag::SetAnnotation(std::string_view key, std::vector<std::string> values) {
  if (!annotations_) annotations_ = std::make_unique<FlagAnnotations>();
  const auto it = annotations_->find(key);
  if (it != annotations_->end()) {
    it->second = std::move(values);
  } else {
    annotations_->emplace(std::string(key), std::move(values));
  }
}

void Flag::RemoveAnnotation(std::string_view key) {
  if (!annotations_) return;
  const auto it = annotations_->find(key);
  if (it != annotations_->end()) annotations_->erase(it);
}

const FlagAnnotations& Flag::Annotations() const {
  static const FlagAnnotations kNone;
  return annotations_ ? *annotations_ : kNone;
}

std::string Flag::DisplayName() const {
  std::string out;
  if (shorthand_ != 0 && shorthand_deprecated_.empty()) {
    out += '-';
    out += shorthand_;
    out += ", ";
  }
  out += "--";
  out += name_.view();
  return out;
}

}  // namespace quorix::cli::flags
