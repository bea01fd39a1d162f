// The registry of functions that help templates call by name.
//
// Help is rendered from templates by the help layer; the functions those templates call
// ("printFlags", "sum", "usedPath", ...) are registered here by name, at start-up,
// before any help is shown:
//
//   AddTemplateFunc("sum", [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
//     int64_t total = 0;
//     for (const TemplateValue& a : args) total += a.AsInt();
//     return TemplateValue(total);
//   });
//
// A later registration of a name replaces the earlier one.
#ifndef QUORIX_CLI_CORE_TEMPLATE_FUNCS_H_
#define QUORIX_CLI_CORE_TEMPLATE_FUNCS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli {

/// A value passed to and returned by template functions.
class TemplateValue {
 public:
  using List = std::vector<TemplateValue>;
  using Variant = std::variant<std::monostate, bool, int64_t, double, std::string, const Command*,
                               const flags::FlagSet*, std::shared_ptr<const flags::FlagSet>,
                               const flags::Flag*, List>;

  /// The empty value.
  TemplateValue() = default;
  TemplateValue(bool b) : v_(b) {}                           // NOLINT: implicit
  TemplateValue(int i) : v_(int64_t{i}) {}                   // NOLINT
  TemplateValue(int64_t i) : v_(i) {}                        // NOLINT
  TemplateValue(double d) : v_(d) {}                         // NOLINT
  TemplateValue(const char* s) : v_(std::string(s)) {}       // NOLINT
  TemplateValue(std::string s) : v_(std::move(s)) {}         // NOLINT
  TemplateValue(std::string_view s) : v_(std::string(s)) {}  // NOLINT
  TemplateValue(const Command* c) : v_(c) {}                 // NOLINT
  TemplateValue(const flags::FlagSet* fs) : v_(fs) {}        // NOLINT
  TemplateValue(std::shared_ptr<const flags::FlagSet> fs) : v_(std::move(fs)) {}  // NOLINT
  TemplateValue(const flags::Flag* f) : v_(f) {}                                  // NOLINT
  TemplateValue(List list) : v_(std::move(list)) {}                               // NOLINT

  const Variant& variant() const { return v_; }
  bool IsEmpty() const { return std::holds_alternative<std::monostate>(v_); }
  /// The integer, or 0 when the value is not one.
  int64_t AsInt() const;
  /// The text, or "" when the value is not one.
  const std::string& AsString() const;
  /// The command, or null.
  const Command* AsCommand() const;
  /// The flag set (borrowed or shared), or null.
  const flags::FlagSet* AsFlagSet() const;

 private:
  Variant v_;
};

/// A template function: arguments in, a value or an error out.
using TemplateFunc = std::function<Result<TemplateValue>(std::span<const TemplateValue> args)>;

/// Registers `fn` under `name`.
void AddTemplateFunc(std::string_view name, TemplateFunc fn);
/// Sets what registers the program's functions: run once, before the first lookup or
/// listing, so that a run which renders no template does not make them.
void SetTemplateFuncSource(void (*add)());
/// Registers several functions.
void AddTemplateFuncs(std::vector<std::pair<std::string, TemplateFunc>> fns);
/// The function registered under `name`, or null.
const TemplateFunc* LookupTemplateFunc(std::string_view name);
/// The registered names, sorted.
std::vector<std::string> TemplateFuncNames();

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_TEMPLATE_FUNCS_H_
