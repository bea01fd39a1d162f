#include "base/environment.h"

#include <utility>

namespace quorix {

Environment Environment::Of(Vars vars) {
  Environment env;
  env.vars_ = std::make_shared<const Vars>(std::move(vars));
  return env;
}

Environment Environment::With(std::string name, std::string value) const {
  Environment env = *this;
  Vars vars = vars_ != nullptr ? *vars_ : Vars();
  vars.insert_or_assign(std::move(name), std::move(value));
  env.vars_ = std::make_shared<const Vars>(std::move(vars));
  return env;
}

std::optional<std::string> Environment::Get(std::string_view name) const {
  if (vars_ != nullptr) {
    const auto it = vars_->find(name);
    if (it != vars_->end()) return it->second;
  }
  if (read_ != nullptr) {
    const std::string key(name);
    const char* value = read_(key.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

std::string Environment::Value(std::string_view name) const {
  return Get(name).value_or(std::string());
}

bool Environment::Has(std::string_view name) const { return Get(name).has_value(); }

bool Environment::NonEmpty(std::string_view name) const {
  const std::optional<std::string> value = Get(name);
  return value && !value->empty();
}

std::vector<std::string> Environment::Entries() const {
  std::vector<std::string> entries;
  if (list_ != nullptr) {
    for (char* const* e = list_(); e != nullptr && *e != nullptr; ++e) {
      const std::string_view entry(*e);
      const size_t equals = entry.find('=');
      // An entry without "=" names no variable; exec would pass it on as it is.
      if (vars_ != nullptr && equals != std::string_view::npos &&
          vars_->contains(entry.substr(0, equals)))
        continue;
      entries.emplace_back(entry);
    }
  }
  if (vars_ != nullptr) {
    for (const auto& [name, value] : *vars_) entries.push_back(name + "=" + value);
  }
  return entries;
}

namespace {

Environment& Installed() {
  static Environment env;
  return env;
}

}  // namespace

const Environment& ProcessEnvironment() { return Installed(); }

void SetProcessEnvironment(Environment env) { Installed() = std::move(env); }

}  // namespace quorix
