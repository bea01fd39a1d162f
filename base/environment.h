// Environment: the variables a run was started with, as a value the run is handed.
//
// The entry makes the process's own (a reader over the live environment) once, installs it
// with SetProcessEnvironment and hands it to every run (cli/core/run_environment.h); a run
// takes it from its RunIO (cli/core/run_io.h). The few places of the program with no run
// in reach that read the installed one, ProcessEnvironment(), are named in
// scripts/layers.txt; base/ reads none. A test builds one of its own variables:
//
//   const Environment env = Environment::Of({{"NO_COLOR", "1"}, {"TERM", "dumb"}});
//   EXPECT_TRUE(env.NonEmpty("NO_COLOR"));
//   EXPECT_EQ(env.Value("HOME"), "");  // unset
//
// Until the entry installs one, the process environment is empty. Test programs install the
// live one in their main.
//
// A child program gets the run's environment whole, as exec takes it (`ExecBlock`, in
// base/exec_environment.h): every variable of the live environment, those a run set over it
// in their place.
#ifndef QUORIX_BASE_ENVIRONMENT_H_
#define QUORIX_BASE_ENVIRONMENT_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorix {

class Environment {
 public:
  /// Reads one variable of the live environment, null when unset (std::getenv's shape).
  using Reader = char* (*)(const char* name) noexcept;
  /// Lists the live environment's NAME=value entries, null-terminated (`environ`'s shape).
  using Lister = char* const* (*)() noexcept;

  /// No variable set.
  Environment() = default;
  /// The live environment through `read`, looked up anew on each call.
  explicit Environment(Reader read) : read_(read) {}
  /// The live environment through `read`, whose whole list `list` gives to child programs.
  Environment(Reader read, Lister list) : read_(read), list_(list) {}
  using Vars = std::map<std::string, std::string, std::less<>>;

  /// Exactly `vars`.
  static Environment Of(Vars vars);

  /// This environment with `name` set to `value`, the other variables as they are.
  Environment With(std::string name, std::string value) const;

  /// The variable's value, or none when it is unset.
  std::optional<std::string> Get(std::string_view name) const;
  /// The variable's value, the empty text when it is unset.
  std::string Value(std::string_view name) const;
  /// Whether the variable is set, to anything (the empty text too).
  bool Has(std::string_view name) const;
  /// Whether the variable is set to a non-empty text.
  bool NonEmpty(std::string_view name) const;

  /// Every variable as a NAME=value entry: the live list's (when it has one) and the set
  /// ones, a set one in the place of a live one of its name.
  std::vector<std::string> Entries() const;

 private:
  Reader read_ = nullptr;
  Lister list_ = nullptr;
  std::shared_ptr<const Vars> vars_;
};

/// The environment the entry installed; an empty one before.
const Environment& ProcessEnvironment();
/// Installs the process's environment; the entry calls it first, test programs in main.
void SetProcessEnvironment(Environment env);

}  // namespace quorix

#endif  // QUORIX_BASE_ENVIRONMENT_H_
