#include "cli/engine/help_block.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>
#include <tuple>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/engine/naming.h"
#include "cli/engine/schema_facts.h"
#include "cli/output/field_behavior.h"
#include "cli/usage/entry.h"
#include "cli/usage/flag_usage.h"
#include "cli/usage/template_help.h"

namespace quorix::cli::engine {

namespace {

struct FlagLine {
  std::string text;                // indent, name, placeholder, type, tags
  std::vector<std::string> usage;  // lines in the usage column
};

// The names an enum flag or a list of enum values offers.
std::vector<std::string> EnumNames(const FlagField& ff) {
  return ff.kind == FlagField::Kind::kEnumList ? ff.enum_list_value->PossibleValuesSet()
                                               : ff.enum_value->PossibleValuesSet();
}

// The value placeholder and the type name of a flag line: the help printer's, for every
// package alike.
std::pair<std::string, std::string> PlaceholderAndType(const FlagField& ff,
                                                       const PackageProfile& p) {
  if (ff.kind == FlagField::Kind::kJsonList) return usage::PrintType("json array");
  if (ff.kind == FlagField::Kind::kEnum) return usage::PrintType("string");
  if (ff.kind == FlagField::Kind::kEnumList) {
    return usage::PrintType(
        p.help_style.enum_list_type == HelpEnumListType::kString ? "string" : "stringSlice");
  }
  // The help names the base64 kind in lower case.
  if (ff.flag->value().Type() == "bytesBase64") return {"<value>", "bytesbase64"};
  return usage::PrintType(ff.flag->value().Type());
}

// A JSON list's usage goes on as the help printer's does: an empty line after the
// description, then "(schema)", an empty line and the element's commented skeleton.
void AppendSchema(const FlagField& ff, std::vector<std::string>& usage) {
  const std::vector<std::string>* schema = ff.flag->Annotation(kJsonSchema);
  if (schema == nullptr || schema->empty()) return;
  if (!usage.empty()) usage.emplace_back();
  for (std::string& l : CommentLines(usage::SchemaSection(usage::UnmarshalEntry(schema->front()),
                                                          usage::TemplateSkeletonOptions()))) {
    usage.push_back(std::move(l));
  }
}

FlagLine LineOf(const FlagField& ff, size_t indent, const PackageProfile& profile) {
  FlagLine line;
  const auto [placeholder, type] = PlaceholderAndType(ff, profile);
  line.text = std::string(indent, ' ') + "--" + std::string(ff.flag->ShownName()) + " " +
              placeholder + " (" + type + ")";
  if (FlagAnnotationIsTrue(*ff.flag, kRequiredFlag)) line.text += " [required]";
  if (auto dep = FieldDeprecation(*ff.field)) {
    line.text += dep->effective_at.empty()
                     ? " [deprecated]"
                     : " [deprecated: supported until " + dep->effective_at + "]";
  }
  // The relative label flags share the labels field but have texts of their own.
  const bool relative =
      ff.kind == FlagField::Kind::kLabelsAdd || ff.kind == FlagField::Kind::kLabelsRemove;
  line.usage = relative ? CommentLines(ff.flag->Usage()) : FieldDescriptionLines(*ff.field);
  if (ff.kind == FlagField::Kind::kEnum || ff.kind == FlagField::Kind::kEnumList) {
    line.usage.emplace_back("A value must be one of: ");
    for (const std::string& v : EnumNames(ff)) line.usage.push_back(" * " + v);
  }
  if (ff.kind == FlagField::Kind::kJsonList) AppendSchema(ff, line.usage);
  return line;
}

size_t Width(const std::vector<FlagLine>& lines) {
  size_t width = 0;
  for (const FlagLine& l : lines) width = std::max(width, l.text.size());
  return width;
}

// One flag line with its usage in the column after `width`; an empty usage line is the
// blanks before that column, as the help printer writes it.
void WriteLine(const FlagLine& l, size_t width, std::string& out) {
  out += l.text;
  for (size_t i = 0; i < l.usage.size(); ++i) {
    if (i == 0) {
      out += std::string(width - l.text.size() + 1, ' ');
    } else if (l.usage[i].empty()) {
      out += "\n" + std::string(width, ' ');
    } else {
      out += "\n" + std::string(width + 1, ' ');
    }
    out += l.usage[i];
  }
  out += "\n";
}

// Lines aligned as one column.
void WriteLines(const std::vector<FlagLine>& lines, std::string& out) {
  const size_t width = Width(lines);
  for (const FlagLine& l : lines) WriteLine(l, width, out);
}

// A heading at `indent`; the description's further lines stand under its first.
std::string Header(size_t indent, std::string name, bool required, std::string_view description) {
  std::string h = std::string(indent, ' ') + std::move(name);
  if (required) h += " [required]";
  h += ":";
  if (description.empty()) return h;
  const size_t column = h.size() + 1;
  std::vector<std::string> lines = CommentLines(description);
  for (size_t i = 0; i < lines.size(); ++i) {
    h += i == 0 ? " " : "\n" + std::string(column, ' ');
    h += lines[i];
  }
  return h;
}

void WriteBlock(const Level& level, size_t indent, const PackageProfile& profile, std::string& out);

// "[required]" on the heading of a oneof of `level`.
bool OneofHeadingRequired(const Level& level, const OneofGroup& g, const PackageProfile& profile) {
  if (!level.marks_required) return false;
  switch (profile.help_style.oneof_required) {
    case HelpOneofRequired::kRequiredMark:
      break;
    case HelpOneofRequired::kRequiredInRequiredField:
      return g.marks_required && io::IsOneofRequired(*g.oneof) &&
             (level.field == nullptr || io::IsRequired(*level.field));
  }
  return g.heading_required;
}

std::string_view OwnHeadingComment(const Level& child, const PackageProfile& profile) {
  switch (profile.help_style.heading_comment) {
    case HelpHeadingComment::kMessageComment:
      break;
    case HelpHeadingComment::kFieldCommentElseMessageComment:
      if (std::string_view c = CommentOf(child.field->full_name()); !c.empty()) return c;
      break;
    case HelpHeadingComment::kFieldComment:
      return CommentOf(child.field->full_name());
  }
  return CommentOf(child.type->full_name());
}

// The comment after a nested level's heading; a deprecated message field's begins with its
// deprecation, as a deprecated flag's does.
std::string HeadingComment(const Level& child, const PackageProfile& profile) {
  if (child.json_list) {
    switch (profile.help_style.list_heading) {
      case HelpListHeading::kCommented:
        return std::string(OwnHeadingComment(child, profile));
      case HelpListHeading::kBare:
        return {};
      case HelpListHeading::kElementComment:
        return std::string(CommentOf(child.type->full_name()));
    }
  }
  std::string comment(OwnHeadingComment(child, profile));
  if (auto dep = FieldDeprecation(*child.field); dep && !dep->description.empty()) {
    std::string first = DeprecationSentence(dep->description);
    return comment.empty() ? first : first + " " + comment;
  }
  return comment;
}

void WriteNested(const Level& child, size_t indent, const PackageProfile& profile,
                 std::string& out) {
  out += Header(indent, SnakeToUpperCamel(child.field->name()), child.heading_required,
                HeadingComment(child, profile)) +
         "\n";
  if (child.json_list) {
    WriteLines({LineOf(*child.json_list, indent + 2, profile)}, out);
  } else {
    WriteBlock(child, indent + 2, profile, out);
  }
}

// A level or member without a flag (an empty message without a presence flag) shows
// nothing.
bool HasFlags(const flags::FlagSet& set) { return !set.Shared().empty(); }

void WriteBlock(const Level& level, size_t indent, const PackageProfile& profile,
                std::string& out) {
  for (const auto& child : level.nested) {
    if (HasFlags(*child->set)) WriteNested(*child, indent, profile, out);
  }
  for (const OneofGroup& g : level.oneofs) {
    std::vector<const OneofMember*> shown;
    for (const OneofMember& m : g.members) {
      if (HasFlags(m.Set())) shown.push_back(&m);
    }
    if (shown.empty()) continue;
    out += Header(indent, SnakeToUpperCamel(g.oneof->name()) + " one of",
                  OneofHeadingRequired(level, g, profile), CommentOf(g.oneof->full_name())) +
           "\n";
    // Scalar members share one column, as the lines of one block.
    std::vector<FlagLine> scalars;
    for (const OneofMember* m : shown) {
      if (m->scalar) scalars.push_back(LineOf(*m->scalar, indent + 2, profile));
    }
    const size_t width = Width(scalars);
    size_t next_scalar = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (i > 0) out += std::string(indent + 2, ' ') + "or:\n";
      const OneofMember& m = *shown[i];
      if (m.message) {
        WriteNested(*m.message, indent + 2, profile, out);
      } else {
        WriteLine(scalars[next_scalar++], width, out);
      }
    }
  }
  std::vector<FlagLine> own;
  if (level.presence) own.push_back(LineOf(*level.presence, indent, profile));
  for (const FlagField& ff : level.own) own.push_back(LineOf(ff, indent, profile));
  WriteLines(own, out);
}

// The help printer's layout: the levels become a tree of `usage::FlagsUsageBlock`s,
// which the printer aligns.

// A flag line as the printer prints it: the usage is the field's description as the
// other layout shows it, not the flag's own usage sentence.
usage::FlagUsageLine PrinterLine(const FlagField& ff, const PackageProfile& profile) {
  usage::FlagUsageLine line;
  line.Name = std::string(ff.flag->ShownName());
  std::tie(line.TypeDefaultValue, line.Type) = PlaceholderAndType(ff, profile);
  if (FlagAnnotationIsTrue(*ff.flag, kRequiredFlag)) line.Tags.emplace_back("[required]");
  if (auto dep = FieldDeprecation(*ff.field)) {
    line.Tags.push_back(dep->effective_at.empty()
                            ? "[deprecated]"
                            : "[deprecated: supported until " + dep->effective_at + "]");
  }
  const bool relative =
      ff.kind == FlagField::Kind::kLabelsAdd || ff.kind == FlagField::Kind::kLabelsRemove;
  const std::vector<std::string> usage =
      relative ? CommentLines(ff.flag->Usage()) : FieldDescriptionLines(*ff.field);
  for (size_t i = 0; i < usage.size(); ++i) {
    if (i > 0) line.Usage += "\n";
    line.Usage += usage[i];
  }
  if (ff.kind == FlagField::Kind::kEnum || ff.kind == FlagField::Kind::kEnumList)
    line.EnumValues = EnumNames(ff);
  if (ff.kind == FlagField::Kind::kJsonList) {
    if (const std::vector<std::string>* schema = ff.flag->Annotation(kJsonSchema);
        schema != nullptr && !schema->empty()) {
      line.JSONSchema = schema->front();
    }
  }
  return line;
}

usage::FlagsUsageBlock PrinterBlock(const Level& level, std::string name, bool required,
                                    std::string_view description, const PackageProfile& profile);

// The block of a nested level or a message member, headed by its field's name.
usage::FlagsUsageBlock NestedPrinterBlock(const Level& child, bool required,
                                          const PackageProfile& profile) {
  return PrinterBlock(child, SnakeToUpperCamel(child.field->name()), required,
                      HeadingComment(child, profile), profile);
}

usage::FlagsUsageBlock PrinterBlock(const Level& level, std::string name, bool required,
                                    std::string_view description, const PackageProfile& profile) {
  usage::FlagsUsageBlock block;
  block.Name = std::move(name);
  block.Description = std::string(description);
  if (required) block.Tags.emplace_back("[required]");
  if (level.json_list) {
    block.Lines.push_back(PrinterLine(*level.json_list, profile));
    return block;
  }
  for (const auto& child : level.nested) {
    if (HasFlags(*child->set)) {
      block.Blocks.push_back(NestedPrinterBlock(*child, child->heading_required, profile));
    }
  }
  std::vector<usage::FlagUsageLine> lone_members;
  for (const OneofGroup& g : level.oneofs) {
    std::vector<const OneofMember*> shown;
    for (const OneofMember& m : g.members) {
      if (HasFlags(m.Set())) shown.push_back(&m);
    }
    if (shown.empty()) continue;
    if (shown.size() == 1) {
      // Nothing to choose between: the member stands alone.
      const OneofMember& m = *shown.front();
      if (m.message) {
        // The member is required as the oneof's one choice: by the required rule of its
        // heading (none in an update), or where the style asks the holding field to be
        // required too, by that rule.
        block.Blocks.push_back(NestedPrinterBlock(
            *m.message, m.message->heading_required || OneofHeadingRequired(level, g, profile),
            profile));
      } else {
        lone_members.push_back(PrinterLine(*m.scalar, profile));
      }
      continue;
    }
    usage::FlagsUsageBlock group;
    group.Name = SnakeToUpperCamel(g.oneof->name());
    group.IsOneOf = true;
    group.Description = std::string(CommentOf(g.oneof->full_name()));
    if (OneofHeadingRequired(level, g, profile)) group.Tags.emplace_back("[required]");
    for (const OneofMember* m : shown) {
      // Each alternative is a block without heading, so that its content stands one level
      // below the group's heading and its "or:" lines.
      usage::FlagsUsageBlock alternative;
      if (m->message) {
        alternative.Blocks.push_back(
            NestedPrinterBlock(*m->message, m->message->heading_required, profile));
      } else {
        alternative.Lines.push_back(PrinterLine(*m->scalar, profile));
      }
      group.Blocks.push_back(std::move(alternative));
    }
    block.OneOfGroups.push_back(std::move(group));
  }
  if (level.presence) block.Lines.push_back(PrinterLine(*level.presence, profile));
  for (usage::FlagUsageLine& l : lone_members) block.Lines.push_back(std::move(l));
  for (const FlagField& ff : level.own) block.Lines.push_back(PrinterLine(ff, profile));
  return block;
}

// The field-order layout: the tree's lines in field order, depth first, aligned in
// groups that a shallower line, an "or:" line or a oneof heading starts.
struct TreeLine {
  enum class Kind { kHeading, kOneofHeading, kFlag, kOr };
  Kind kind = Kind::kFlag;
  size_t indent = 0;
  std::string left;  // the flag part or the heading up to its ":"
  std::vector<std::string> help;
};

class FieldOrderWriter {
 public:
  explicit FieldOrderWriter(const PackageProfile& profile) : profile_(profile) {}

  void Walk(const Level& level, size_t indent) {
    if (level.json_list) {
      Flag(*level.json_list, indent);
      return;
    }
    if (level.presence) Flag(*level.presence, indent);
    std::vector<const google::protobuf::OneofDescriptor*> done;
    for (int i = 0; i < level.type->field_count(); ++i) {
      const google::protobuf::FieldDescriptor* f = level.type->field(i);
      if (const google::protobuf::OneofDescriptor* o = RealOneof(*f)) {
        if (std::find(done.begin(), done.end(), o) != done.end()) continue;
        done.push_back(o);
        for (const OneofGroup& g : level.oneofs) {
          if (g.oneof == o) Oneof(level, g, indent);
        }
        continue;
      }
      for (const auto& child : level.nested) {
        if (child->field == f && HasFlags(*child->set))
          Nested(*child, child->heading_required, indent);
      }
      for (const FlagField& ff : level.own) {
        if (ff.field == f) Flag(ff, indent);
      }
    }
  }

  std::string Text() {
    Align();
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const TreeLine& l = lines_[i];
      out += std::string(l.indent, ' ') + l.left;
      const size_t column = l.kind == TreeLine::Kind::kOr ? 0 : columns_[group_[i]];
      const bool heading = l.kind != TreeLine::Kind::kFlag;
      for (size_t j = 0; j < l.help.size(); ++j) {
        if (j == 0) {
          out += std::string(column - l.indent - l.left.size(), ' ') + l.help[0];
        } else if (l.help[j].empty()) {
          out += "\n" + std::string(heading ? column : column - 1, ' ');
        } else {
          out += "\n" + std::string(column, ' ') + l.help[j];
        }
      }
      out += "\n";
    }
    return out;
  }

 private:
  void Flag(const FlagField& ff, size_t indent) {
    FlagLine fl = LineOf(ff, 0, profile_);
    lines_.push_back({TreeLine::Kind::kFlag, indent, std::move(fl.text), std::move(fl.usage)});
  }

  void Heading(TreeLine::Kind kind, size_t indent, std::string name, bool required,
               std::string_view comment) {
    if (required) name += " [required]";
    lines_.push_back({kind, indent, name + ":", CommentLines(comment)});
  }

  void Nested(const Level& child, bool required, size_t indent) {
    Heading(TreeLine::Kind::kHeading, indent, SnakeToUpperCamel(child.field->name()), required,
            HeadingComment(child, profile_));
    Walk(child, indent + 2);
  }

  void Oneof(const Level& level, const OneofGroup& g, size_t indent) {
    std::vector<const OneofMember*> shown;
    for (const OneofMember& m : g.members) {
      if (HasFlags(m.Set())) shown.push_back(&m);
    }
    if (shown.empty()) return;
    Heading(TreeLine::Kind::kOneofHeading, indent, SnakeToUpperCamel(g.oneof->name()) + " one of",
            OneofHeadingRequired(level, g, profile_), CommentOf(g.oneof->full_name()));
    for (size_t i = 0; i < shown.size(); ++i) {
      if (i > 0) lines_.push_back({TreeLine::Kind::kOr, indent, "or:", {}});
      if (shown[i]->message) {
        Nested(*shown[i]->message, shown[i]->message->heading_required, indent + 2);
      } else {
        Flag(*shown[i]->scalar, indent + 2);
      }
    }
  }

  void Align() {
    group_.assign(lines_.size(), 0);
    std::vector<size_t> widths;
    size_t group = 0;
    bool first = true;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const TreeLine& l = lines_[i];
      if (l.kind == TreeLine::Kind::kOr) continue;
      const TreeLine* before = i > 0 ? &lines_[i - 1] : nullptr;
      const bool starts = first || before->kind == TreeLine::Kind::kOr ||
                          l.indent < before->indent ||
                          before->kind == TreeLine::Kind::kOneofHeading;
      if (starts) {
        group = widths.size();
        widths.push_back(0);
      }
      first = false;
      group_[i] = group;
      widths[group] = std::max(widths[group], l.indent + l.left.size());
    }
    columns_.assign(widths.size(), 0);
    for (size_t g = 0; g < widths.size(); ++g) columns_[g] = widths[g] + 1;
    // A oneof heading's text stands at least two columns right of its first member's.
    for (size_t i = lines_.size(); i-- > 0;) {
      if (lines_[i].kind != TreeLine::Kind::kOneofHeading || i + 1 >= lines_.size()) continue;
      size_t& mine = columns_[group_[i]];
      mine = std::max(mine, columns_[group_[i + 1]] + 2);
    }
  }

  const PackageProfile& profile_;
  std::vector<TreeLine> lines_;
  std::vector<size_t> group_;
  std::vector<size_t> columns_;
};

}  // namespace

std::string RequestFlagsBlock(const RequestFlags& flags) {
  std::string out;
  switch (flags.profile().help_style.block_layout) {
    case HelpBlockLayout::kColumnPerBlock:
      WriteBlock(flags.Root(), 2, flags.profile(), out);
      break;
    case HelpBlockLayout::kHelpPrinterBlocks:
      out = PrinterBlock(flags.Root(), "", false, "", flags.profile()).PrintWithIdent("");
      break;
    case HelpBlockLayout::kFieldOrderGroups: {
      FieldOrderWriter writer(flags.profile());
      writer.Walk(flags.Root(), 2);
      out = writer.Text();
      break;
    }
  }
  return out;
}

std::string OldHelpTemplate(const RequestFlags& flags) {
  std::string out(usage::kDefaultHelpTemplateHead);
  out += RequestFlagsBlock(flags);
  out += usage::kDefaultHelpTemplateTail;
  return out;
}

}  // namespace quorix::cli::engine
