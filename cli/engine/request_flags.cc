#include "cli/engine/request_flags.h"

#include <google/protobuf/message.h>

#include <algorithm>
#include <map>

#include "cli/core/annotations.h"
#include "cli/engine/oneof_exclusions.h"
#include "cli/engine/request_flags_builder.h"
#include "cli/engine/request_flags_composer.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;

namespace {

void CollectEnums(const Level& level, std::map<const flags::Flag*, const FlagField*>& out) {
  for (const FlagField& ff : level.own) {
    if (ff.kind == FlagField::Kind::kEnum || ff.kind == FlagField::Kind::kEnumList)
      out[ff.flag] = &ff;
  }
  for (const auto& child : level.nested) CollectEnums(*child, out);
  for (const OneofGroup& g : level.oneofs) {
    for (const OneofMember& m : g.members) {
      if (m.message) CollectEnums(*m.message, out);
      if (m.scalar && m.scalar->kind == FlagField::Kind::kEnum) out[m.scalar->flag] = &*m.scalar;
    }
  }
}

void AnnotateLevel(const Level& level, flags::FlagSet& command_flags) {
  for (const OneofGroup& g : level.oneofs) {
    std::vector<std::vector<std::string>> names(g.members.size());
    for (size_t i = 0; i < g.members.size(); ++i) {
      for (const auto& f : g.members[i].Set().Shared()) names[i].emplace_back(f->Name());
    }
    for (size_t i = 0; i < g.members.size(); ++i) {
      std::vector<std::string> others;
      for (size_t j = 0; j < g.members.size(); ++j) {
        if (j != i) others.insert(others.end(), names[j].begin(), names[j].end());
      }
      std::sort(others.begin(), others.end());
      // A oneof's only member excludes nothing: its flags carry no list at all.
      if (others.empty()) continue;
      for (const std::string& name : names[i]) {
        if (flags::Flag* flag = command_flags.Lookup(name))
          flag->SetAnnotation(kMutuallyExclusiveFlag, others);
      }
    }
    for (const OneofMember& m : g.members) {
      if (m.message) AnnotateLevel(*m.message, command_flags);
    }
  }
  for (const auto& child : level.nested) AnnotateLevel(*child, command_flags);
}

void MarkExclusions(const flags::Flag& flag, std::vector<std::string> entries,
                    flags::FlagSet& command_flags) {
  if (entries.empty()) return;
  std::sort(entries.begin(), entries.end());
  if (flags::Flag* f = command_flags.Lookup(flag.Name()))
    f->SetAnnotation(kMutuallyExclusiveFlag, entries);
}

// Every flag below `level` gets the entries of the other members of each oneof that
// encloses it (`inherited` holds those of the oneofs above the level).
void AnnotateCollapsed(const Level& level, const std::vector<std::string>& inherited,
                       flags::FlagSet& command_flags) {
  if (level.presence) MarkExclusions(*level.presence->flag, inherited, command_flags);
  if (level.json_list) MarkExclusions(*level.json_list->flag, inherited, command_flags);
  for (const FlagField& ff : level.own) MarkExclusions(*ff.flag, inherited, command_flags);
  for (const auto& child : level.nested) AnnotateCollapsed(*child, inherited, command_flags);
  for (const OneofGroup& g : level.oneofs) {
    std::vector<std::vector<std::string>> entries;
    for (const OneofMember& m : g.members) entries.push_back(OneofMemberEntries(m));
    for (size_t i = 0; i < g.members.size(); ++i) {
      std::vector<std::string> mine = inherited;
      for (size_t j = 0; j < g.members.size(); ++j) {
        if (j != i) mine.insert(mine.end(), entries[j].begin(), entries[j].end());
      }
      const OneofMember& m = g.members[i];
      if (m.message) {
        AnnotateCollapsed(*m.message, mine, command_flags);
      } else {
        MarkExclusions(*m.scalar->flag, mine, command_flags);
      }
    }
  }
}

}  // namespace

std::unique_ptr<RequestFlags> RequestFlags::Build(const pb::Descriptor& request,
                                                  const PackageProfile& profile,
                                                  FieldSelection selection,
                                                  LabelEdits label_edits) {
  std::unique_ptr<RequestFlags> rf(new RequestFlags());
  rf->profile_ = &profile;
  rf->selection_ = selection;
  rf->root_ = BuildRequestLevels(request, profile, selection, label_edits, &rf->json_texts_,
                                 &rf->relative_labels_);
  return rf;
}

std::vector<const FlagField*> RequestFlags::EnumFields() const {
  std::map<const flags::Flag*, const FlagField*> by_flag;
  CollectEnums(*root_, by_flag);
  std::vector<const FlagField*> out;
  for (const auto& f : root_->set->Shared()) {
    if (auto it = by_flag.find(f.get()); it != by_flag.end()) out.push_back(it->second);
  }
  return out;
}

void RequestFlags::AnnotateOneofExclusions(flags::FlagSet& command_flags) const {
  switch (profile_->help_style.exclusion_lists) {
    case ExclusionLists::kOtherMembersFlags:
      AnnotateLevel(*root_, command_flags);
      return;
    case ExclusionLists::kEnclosingOneofsCollapsed:
      AnnotateCollapsed(*root_, {}, command_flags);
      return;
    case ExclusionLists::kEnclosingOneofsInnermostFirst:
      AnnotateExclusionsInnermostFirst(*root_, command_flags);
      return;
  }
}

Result<std::unique_ptr<pb::Message>> RequestFlags::Apply(std::vector<std::string>* warnings) const {
  std::vector<std::string> ignored;
  return ComposeRequest(*root_, *profile_, warnings != nullptr ? warnings : &ignored);
}

}  // namespace quorix::cli::engine
