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
  if (const flags::Flag* f = own_.Lookup(name)) return f;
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
    if (f->Shorthand() == letter) return f.get();
  }
  // A persistent flag counts where no nearer set has its name.
  for (const flags::FlagSet* set : persistent_) {
    for (const auto& f : set->Shared()) {
      if (f->Shorthand() == letter && Lookup(f->Name()) == f.get()) return f.get();
    }
  }
  return nullptr;
}

flags::FlagSet Command::FlagScope::AsSet() const {
  flags::FlagSet set{Text(cmd_.Name())};
  set.SetSortFlags(own_.SortFlags());
  if (const flags::NormalizeFunc& normalize = own_.GetNormalizeFunc()) {
    set.SetNormalizeFunc(normalize);
  }
  for (const auto& f : own_.Shared()) set.AddFlagIfAbsent(f);
  for (const flags::FlagSet* persistent : persistent_) set.AddFlagSet(*persistent);
  return set;
}

flags::Flag* Command::DefinedInScope(std::string_view name) {
  // Found as a line names it; the flag is this tree's own definition.
  const flags::Flag* f = FlagScope(*this).Lookup(name);
  return const_cast<flags::Flag*>(f);
}

// ---- The sets readers show, each made from the definitions as the scope reads them.

flags::FlagSet Command::FlagsInScope() const { return FlagScope(*this).AsSet(); }

flags::FlagSet Command::LocalFlags() const {
  const flags::FlagSet all = FlagsInScope();
  const flags::FlagSet parents = ParentsPersistentFlags();
  flags::FlagSet local{Text(Name())};
  local.SetSortFlags(Flags().SortFlags());
  const auto add_from = [&](const flags::FlagSet& from) {
    for (flags::Flag* f : from.Ordered()) {
      if (local.Lookup(f->Name()) != nullptr) continue;
      // An inherited flag is not local, unless this command shadows it with its own.
      if (f == parents.Lookup(f->Name())) continue;
      local.AddFlagIfAbsent(from.LookupShared(f->Name()));
    }
  };
  add_from(all);
  add_from(PersistentFlags());
  return local;
}

flags::FlagSet Command::InheritedFlags() const {
  const flags::FlagSet local = LocalFlags();
  const flags::FlagSet parents = ParentsPersistentFlags();
  // Sorted by name whatever the command's own setting: a command that lists its own flags
  // in definition order (a generated one) still shows the global flags as every other does.
  flags::FlagSet inherited{Text(Name())};
  for (flags::Flag* f : parents.Ordered()) {
    if (inherited.Lookup(f->Name()) == nullptr && local.Lookup(f->Name()) == nullptr) {
      inherited.AddFlagIfAbsent(parents.LookupShared(f->Name()));
    }
  }
  return inherited;
}

flags::FlagSet Command::LocalNonPersistentFlags() const {
  const flags::FlagSet local = LocalFlags();
  const flags::FlagSet& persistent = PersistentFlags();
  flags::FlagSet own{Text(Name())};
  own.SetSortFlags(local.SortFlags());
  for (flags::Flag* f : local.Ordered()) {
    if (persistent.Lookup(f->Name()) == nullptr) own.AddFlagIfAbsent(local.LookupShared(f->Name()));
  }
  return own;
}

bool Command::HasAvailableFlags() const { return FlagsInScope().HasAvailableFlags(); }

bool Command::HasAvailableLocalFlags() const { return LocalFlags().HasAvailableFlags(); }

bool Command::HasAvailableInheritedFlags() const { return InheritedFlags().HasAvailableFlags(); }

bool Command::HasAvailablePersistentFlags() const { return PersistentFlags().HasAvailableFlags(); }

}  // namespace quorix::cli
