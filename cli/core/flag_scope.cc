#include "cli/core/flag_scope.h"

#include <algorithm>
#include <string>

namespace quorix::cli {

Command::FlagScope::FlagScope(const Command& cmd) : cmd_(cmd), own_(cmd.Flags()) {
  for (const Command* c = &cmd; c != nullptr; c = c->parent_) {
    persistent_.push_back(&c->PersistentFlags());
  }
}

const flags::Flag* Command::FlagScope::Lookup(std::string_view name) const {
  if (const flags::Flag* f = own_.Lookup(name); f != nullptr && !MergedIn(f)) return f;
  const flags::NormalizeFunc& normalize = own_.GetNormalizeFunc();
  const std::string key = normalize ? normalize(name) : std::string(name);
  for (const flags::FlagSet* set : persistent_) {
    if (!normalize && !set->GetNormalizeFunc()) {
      if (const flags::Flag* f = set->Lookup(key)) return f;
      continue;
    }
    for (const auto& f : set->Shared()) {
      if ((normalize ? normalize(f->Name()) : std::string(f->Name())) == key) return f.get();
    }
  }
  return nullptr;
}

const flags::Flag* Command::FlagScope::ShorthandLookup(char letter) const {
  if (letter == 0) return nullptr;
  for (const auto& f : own_.Shared()) {
    if (f->Shorthand() == letter && !MergedIn(f.get())) return f.get();
  }
  // A persistent flag counts where no nearer set has its name.
  for (const flags::FlagSet* set : persistent_) {
    for (const auto& f : set->Shared()) {
      if (f->Shorthand() == letter && Lookup(f->Name()) == f.get()) return f.get();
    }
  }
  return nullptr;
}

bool Command::FlagScope::MergedIn(const flags::Flag* f) const {
  return std::any_of(cmd_.merged_in_.begin(), cmd_.merged_in_.end(),
                     [f](const auto& m) { return m.get() == f; });
}

}  // namespace quorix::cli
