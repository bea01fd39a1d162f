// The values of the help templates' language: what a field, a literal, a variable or a
// function gives, and how each prints, counts as true and names its type in an error.
#ifndef QUORIX_CLI_USAGE_HELP_TEMPLATE_VALUE_H_
#define QUORIX_CLI_USAGE_HELP_TEMPLATE_VALUE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/template_funcs.h"

namespace quorix::cli::usage::template_syntax {

struct Val;
using ValList = std::vector<Val>;

struct Val {
  std::variant<std::monostate, bool, int64_t, double, std::string, const Command*,
               const flags::FlagSet*, std::shared_ptr<const flags::FlagSet>, const flags::Flag*,
               const CommandAnnotations*, CommandGroup, std::shared_ptr<const ValList>>
      v;

  bool IsNil() const { return std::holds_alternative<std::monostate>(v); }
  const std::string* Str() const { return std::get_if<std::string>(&v); }
  const int64_t* Int() const { return std::get_if<int64_t>(&v); }
  const Command* Cmd() const {
    const auto* c = std::get_if<const Command*>(&v);
    return c == nullptr ? nullptr : *c;
  }
  const flags::FlagSet* Set() const {
    if (const auto* s = std::get_if<const flags::FlagSet*>(&v)) return *s;
    if (const auto* s = std::get_if<std::shared_ptr<const flags::FlagSet>>(&v)) return s->get();
    return nullptr;
  }
  const ValList* List() const {
    const auto* l = std::get_if<std::shared_ptr<const ValList>>(&v);
    return l == nullptr ? nullptr : l->get();
  }
  const CommandAnnotations* Map() const {
    const auto* m = std::get_if<const CommandAnnotations*>(&v);
    return m == nullptr ? nullptr : *m;
  }
};

/// A list of `items`.
Val MakeList(ValList items);

/// A registered function's value as the template's (template_funcs.h), and a template's
/// value as a registered function takes it (nil for a group or an annotation map).
Val FromTemplate(const TemplateValue& t);
TemplateValue ToTemplate(const Val& v);

/// Whether `v` counts as true (if, with, and, or, not): nil, false, zero, empty texts, lists
/// and maps, and null pointers do not.
bool Truth(const Val& v);

/// The name of `v`'s type in an error ("*Command", "map[string]string").
std::string TypeName(const Val& v);

/// The entries of `m` by key, the order in which it prints and a range visits it.
std::vector<std::pair<std::string, std::string>> SortedEntries(const CommandAnnotations& m);

/// `v` as an action prints it.
std::string Print(const Val& v);

}  // namespace quorix::cli::usage::template_syntax

#endif  // QUORIX_CLI_USAGE_HELP_TEMPLATE_VALUE_H_
