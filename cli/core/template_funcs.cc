#include "cli/core/template_funcs.h"

#include <map>
#include <utility>

namespace quorix::cli {
namespace {

std::map<std::string, TemplateFunc, std::less<>>& Registry() {
  static std::map<std::string, TemplateFunc, std::less<>> registry;
  return registry;
}

void (*source)() = nullptr;

// The registry as lookups see it: with the source's functions added.
const std::map<std::string, TemplateFunc, std::less<>>& Filled() {
  if (void (*add)() = std::exchange(source, nullptr)) add();
  return Registry();
}

}  // namespace

int64_t TemplateValue::AsInt() const {
  if (const auto* i = std::get_if<int64_t>(&v_)) return *i;
  return 0;
}

const std::string& TemplateValue::AsString() const {
  static const std::string kEmpty;
  if (const auto* s = std::get_if<std::string>(&v_)) return *s;
  return kEmpty;
}

const Command* TemplateValue::AsCommand() const {
  if (const auto* c = std::get_if<const Command*>(&v_)) return *c;
  return nullptr;
}

const flags::FlagSet* TemplateValue::AsFlagSet() const {
  if (const auto* fs = std::get_if<const flags::FlagSet*>(&v_)) return *fs;
  if (const auto* fs = std::get_if<std::shared_ptr<const flags::FlagSet>>(&v_)) return fs->get();
  return nullptr;
}

void AddTemplateFunc(std::string_view name, TemplateFunc fn) {
  Filled();  // the source's functions first: a later registration replaces one of them
  Registry().insert_or_assign(std::string(name), std::move(fn));
}

void SetTemplateFuncSource(void (*add)()) { source = add; }

void AddTemplateFuncs(std::vector<std::pair<std::string, TemplateFunc>> fns) {
  for (auto& [name, fn] : fns) AddTemplateFunc(name, std::move(fn));
}

const TemplateFunc* LookupTemplateFunc(std::string_view name) {
  const auto& registry = Filled();
  const auto it = registry.find(name);
  return it == registry.end() ? nullptr : &it->second;
}

std::vector<std::string> TemplateFuncNames() {
  std::vector<std::string> names;
  for (const auto& [name, fn] : Filled()) names.push_back(name);
  return names;
}

}  // namespace quorix::cli
