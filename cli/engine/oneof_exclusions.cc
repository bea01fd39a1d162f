#include "cli/engine/oneof_exclusions.h"

#include <string>
#include <vector>

#include "cli/core/annotations.h"

namespace quorix::cli::engine {

namespace {

void Mark(const flags::Flag& flag, const std::vector<std::string>& entries,
          flags::FlagSet& command_flags) {
  if (entries.empty()) return;
  if (flags::Flag* f = command_flags.Lookup(flag.Name()))
    f->SetAnnotation(kMutuallyExclusiveFlag, entries);
}

// `outer` holds the entries of the oneofs that enclose `level`, innermost first.
void Annotate(const Level& level, const std::vector<std::string>& outer,
              flags::FlagSet& command_flags) {
  if (level.presence) Mark(*level.presence->flag, outer, command_flags);
  if (level.json_list) Mark(*level.json_list->flag, outer, command_flags);
  for (const FlagField& ff : level.own) Mark(*ff.flag, outer, command_flags);
  for (const auto& child : level.nested) Annotate(*child, outer, command_flags);
  for (const OneofGroup& g : level.oneofs) {
    std::vector<std::vector<std::string>> entries;
    for (const OneofMember& m : g.members) entries.push_back(OneofMemberEntries(m));
    for (size_t i = 0; i < g.members.size(); ++i) {
      std::vector<std::string> mine;
      for (size_t j = 0; j < g.members.size(); ++j) {
        if (j != i) mine.insert(mine.end(), entries[j].begin(), entries[j].end());
      }
      mine.insert(mine.end(), outer.begin(), outer.end());
      const OneofMember& m = g.members[i];
      if (m.message) {
        Annotate(*m.message, mine, command_flags);
      } else {
        Mark(*m.scalar->flag, mine, command_flags);
      }
    }
  }
}

}  // namespace

std::vector<std::string> OneofMemberEntries(const OneofMember& m) {
  std::vector<std::string> names;
  for (const auto& f : m.Set().Shared()) names.emplace_back(f->Name());
  if (names.size() <= 3 || !m.message) return names;
  return {m.message->flag_prefix + "-... flags group"};
}

void AnnotateExclusionsInnermostFirst(const Level& root, flags::FlagSet& command_flags) {
  Annotate(root, {}, command_flags);
}

}  // namespace quorix::cli::engine
