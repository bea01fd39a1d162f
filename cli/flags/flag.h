// Flag: one named option of a command line.
//
// A flag is one object, shared by every flag set that holds it: parsing a command line
// through a command's flag set marks the flag changed, and every other set that holds the
// same flag (a nested request set, the persistent set of a parent) sees that at once.
//
// A flag has a long name, an optional one-letter shorthand, a usage text, a value (the
// Value protocol), the default text taken from the value when the flag was defined, the
// text used when the flag is given without a value (`NoOptDefVal`, "true" for booleans),
// its changed state, hidden and deprecated marks, and annotations: key → list of texts.
#ifndef QUORIX_CLI_FLAGS_FLAG_H_
#define QUORIX_CLI_FLAGS_FLAG_H_

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flags/text.h"
#include "cli/flags/value.h"

namespace quorix::cli::flags {

/// Data that a higher layer attaches to a flag (the command tree keeps a flag's
/// completion function here, so that it follows the flag into every set).
class FlagExtension {
 public:
  virtual ~FlagExtension() = default;
};

/// One annotation of a flag: a key and its list of texts. The list may be shared by many
/// flags (SetAnnotationToAllFlags gives every flag of a set the same one).
struct FlagAnnotation {
  std::string_view key;  // interned
  std::shared_ptr<const std::vector<std::string>> values;
};

/// One flag; see the file comment.
class Flag {
 public:
  /// A flag over a value that outlives it (not owned).
  Flag(Text name, char shorthand, Text usage, Value* value);
  /// A flag that owns its value.
  Flag(Text name, char shorthand, Text usage, std::unique_ptr<Value> value);
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;
  virtual ~Flag() = default;

  /// The long name, without dashes.
  std::string_view Name() const { return name_; }
  /// The long name help shows for the flag: a second name that replaces it there (a
  /// command's alias that hides the generated name), else Name(). Errors name it so.
  std::string_view ShownName() const {
    return shown_name_.empty() ? name_.view() : shown_name_.view();
  }
  void SetShownName(Text name) { shown_name_ = std::move(name); }
  /// The one-letter shorthand, or 0 when the flag has none.
  char Shorthand() const { return shorthand_; }
  /// The usage text shown in help.
  std::string_view Usage() const { return usage_; }
  void SetUsage(Text usage) { usage_ = std::move(usage); }

  /// The value.
  Value& value() { return *value_; }
  const Value& value() const { return *value_; }

  /// The value's text when the flag was defined.
  const std::string& DefValue() const { return def_value_; }
  void SetDefValue(std::string text) { def_value_ = std::move(text); }

  /// The text used when the flag is given without a value; empty when it needs one.
  std::string_view NoOptDefVal() const { return no_opt_def_val_; }
  void SetNoOptDefVal(Text text) { no_opt_def_val_ = std::move(text); }

  /// Whether the flag was set, on the command line or through FlagSet::Set.
  bool Changed() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }

  /// Hidden flags work but are not shown in help or completion.
  bool Hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }

  /// A secret's flag: errors name the flag but never repeat its value.
  bool Secret() const { return secret_; }
  void SetSecret(bool secret) { secret_ = secret; }

  /// Non-empty for a deprecated flag: the message printed when it is used.
  std::string_view Deprecated() const { return deprecated_; }
  void SetDeprecated(Text message) { deprecated_ = std::move(message); }
  /// Non-empty when only the shorthand is deprecated.
  std::string_view ShorthandDeprecated() const { return shorthand_deprecated_; }
  void SetShorthandDeprecated(Text message) { shorthand_deprecated_ = std::move(message); }

  /// The values of annotation `key`, or null when the flag has no such annotation.
  const std::vector<std::string>* Annotation(std::string_view key) const;
  /// Sets annotation `key` to `values`, replacing an earlier value of the key.
  void SetAnnotation(std::string_view key, std::vector<std::string> values);
  /// Sets annotation `key` to a list that other flags may share.
  void SetAnnotationShared(std::string_view key,
                           std::shared_ptr<const std::vector<std::string>> values);
  /// Removes annotation `key`.
  void RemoveAnnotation(std::string_view key);
  /// All annotations, in the order their keys were first set.
  std::span<const FlagAnnotation> Annotations() const { return annotations_; }

  /// The extension attached by a higher layer, or null.
  FlagExtension* Extension() const { return extension_.get(); }
  void SetExtension(std::shared_ptr<FlagExtension> extension) { extension_ = std::move(extension); }

  /// "--<shown name>", or "-s, --<shown name>" when the flag has a shorthand that is not
  /// deprecated: the form in which errors name the flag.
  std::string DisplayName() const;

 private:
  Text name_;
  Text shown_name_;
  Text usage_;
  Text no_opt_def_val_;
  Text deprecated_;
  Text shorthand_deprecated_;
  std::string def_value_;
  Value* value_;
  std::unique_ptr<Value> owned_value_;
  std::vector<FlagAnnotation> annotations_;
  std::shared_ptr<FlagExtension> extension_;
  char shorthand_;
  bool changed_ = false;
  bool hidden_ = false;
  bool secret_ = false;
};

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_FLAG_H_
