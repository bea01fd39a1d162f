#include "cli/terminal/interactive/interactive_input.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <set>

#include "base/text.h"
#include "cli/core/command_run.h"
#include "cli/output/field_behavior.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/confirm.h"
#include "cli/terminal/interactive/console_lines.h"
#include "cli/terminal/interactive/prompts.h"
#include "cli/terminal/interactive/term/style.h"
#include "cli/terminal/interactive/typed_value.h"

namespace quorix::cli::interactive {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;
using Path = std::vector<std::string>;
// True: the field is not asked at this pass.
using SkipFunc = std::function<bool(const pb::Message& message, const FD& field)>;

constexpr char kFileNote[] =
    "Note: You can use the contents of a file for a string field by prefixing the value with "
    "'file:'. Example:\ncloud-init-user-data (string): file: ~/tmp/user_data.txt\n";
constexpr char kDoNotSetAny[] = "do not set any";
constexpr char kTimestampSample[] = "2006-01-02T15:04:05+07:00";
constexpr char kDurationSample[] = "2m30s";

bool IsFieldPopulated(const pb::Message& m, const FD& f) {
  const pb::Reflection* r = m.GetReflection();
  if (f.is_repeated()) return r->FieldSize(m, &f) > 0;
  return r->HasField(m, &f);
}

bool SkipNoFields(const pb::Message&, const FD&) { return false; }
bool SkipOptionalFields(const pb::Message&, const FD& f) { return !IsEffectivelyRequired(f); }
bool SkipFilledRequiredFields(const pb::Message& m, const FD& f) {
  return IsEffectivelyRequired(f) && IsFieldPopulated(m, f);
}

bool IsWellKnownMessage(const FD& f) {
  return f.cpp_type() == FD::CPPTYPE_MESSAGE && io::IsWellKnown(*f.message_type());
}

// The kind of a field's values as its label names it.
std::string ValueKind(const FD& f) {
  if (f.cpp_type() == FD::CPPTYPE_MESSAGE && !IsWellKnownMessage(f) && io::IsMeaningfulEmpty(f)) {
    return "bool";
  }
  return KindName(f);
}

Path Extend(const Path& path, std::string element) {
  Path out = path;
  out.push_back(std::move(element));
  return out;
}

std::string BuildLabelWithTags(const Path& path, const std::vector<std::string>& tags) {
  std::string label = FlagName(path);
  for (const std::string& t : tags) label += " " + t;
  const size_t start = label.find_first_not_of(" \t\n");
  if (start == std::string::npos) return "";
  const size_t end = label.find_last_not_of(" \t\n");
  return label.substr(start, end - start + 1);
}

// A message field's value to fill: the present one (changed in place), or a new one that
// is attached only when wanted.
class MessageSlot {
 public:
  MessageSlot(pb::Message* holder, const FD& field) : holder_(holder), field_(field) {
    const pb::Reflection* r = holder->GetReflection();
    if (r->HasField(*holder, &field)) {
      value_ = r->MutableMessage(holder, &field);
    } else {
      owned_.reset(r->GetMessageFactory()->GetPrototype(field.message_type())->New());
      value_ = owned_.get();
    }
  }
  pb::Message* value() const { return value_; }
  bool absent() const { return owned_ != nullptr; }
  /// Puts the value into the holder (a present value is already there).
  void Attach() {
    if (owned_) {
      holder_->GetReflection()->SetAllocatedMessage(holder_, owned_.release(), &field_);
      value_ = holder_->GetReflection()->MutableMessage(holder_, &field_);
    }
  }

 private:
  pb::Message* holder_;
  const FD& field_;
  std::unique_ptr<pb::Message> owned_;
  pb::Message* value_;
};

class Editor {
 public:
  Editor(const CommandRun& cmd, const io::OutputFormat& format) : cmd_(cmd), format_(format) {}

  Status Run(pb::Message* request);

 private:
  Status ProcessMetadataField(pb::Message* request, const FD& field);
  Status ProcessSpecField(pb::Message* request, const FD& field);
  Result<bool> PopulateMessageFields(pb::Message* message, const SkipFunc& skip, const Path& path);
  Result<bool> PopulateFields(pb::Message* message, const SkipFunc& skip, const Path& path,
                              const std::vector<const FD*>& fields);
  Result<bool> PopulateNested(pb::Message* message, const FD& field, const SkipFunc& skip,
                              const Path& path);
  Result<bool> PopulateMessageList(pb::Message* message, const FD& field, const Path& path);
  Result<bool> PopulateMessageMap(pb::Message* message, const FD& field, const Path& path);
  Result<bool> PopulateValue(pb::Message* message, const FD& field, const Path& path);
  Status ShowResource(const pb::Message& request);

  std::ostream& out() { return cmd_.OutOrStdout(); }

  const CommandRun& cmd_;
  const io::OutputFormat& format_;
};

Error Internal(Error cause) { return Error::Of(errors::InternalError{}, std::move(cause)); }

const FD* GetMessageFieldByName(const pb::Message& m, std::string_view name) {
  const pb::Descriptor* d = m.GetDescriptor();
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE && !f->is_repeated() && f->name() == name) return f;
  }
  return nullptr;
}

std::vector<const FD*> AllFields(const pb::Descriptor& d) {
  std::vector<const FD*> fields;
  for (int i = 0; i < d.field_count(); ++i) fields.push_back(d.field(i));
  return fields;
}

std::vector<const FD*> OtherThanMetadataAndSpecFields(const pb::Message& m) {
  std::vector<const FD*> fields;
  for (const FD* f : AllFields(*m.GetDescriptor())) {
    if (MustBeSkipped(*f) || f->name() == "metadata" || f->name() == "spec") continue;
    fields.push_back(f);
  }
  return fields;
}

Status Editor::Run(pb::Message* request) {
  while (true) {
    WarnLine(cmd_.ErrOrStderr(), io::StylingOf(cmd_), kFileNote);
    if (!cmd_.Short().empty()) out() << cmd_.Short() << "\n\n";
    if (const FD* metadata = GetMessageFieldByName(*request, "metadata")) {
      if (Status s = ProcessMetadataField(request, *metadata); !s) return s;
    }
    if (const FD* spec = GetMessageFieldByName(*request, "spec")) {
      if (Status s = ProcessSpecField(request, *spec); !s) return s;
    }
    Result<bool> others =
        PopulateFields(request, SkipNoFields, {}, OtherThanMetadataAndSpecFields(*request));
    if (!others) return Fail(others.error());
    if (Status s = ShowResource(*request); !s) return s;
    Result<size_t> action =
        SelectItem(cmd_, "Select an action", {"Apply", "Correct the values", "Abort"});
    if (!action) return Fail(action.error());
    if (*action == 0) return Ok();
    if (*action == 2) {
      return Fail(Error::Of(errors::CancelledByUserError{}, Error("cancelled by the user")));
    }
    // "Correct the values": every question again, the answers so far as defaults.
  }
}

Status Editor::ProcessMetadataField(pb::Message* request, const FD& field) {
  MessageSlot slot(request, field);
  Result<bool> filled = PopulateMessageFields(slot.value(), SkipNoFields, {});
  if (!filled) return Fail(filled.error());
  if (*filled) slot.Attach();
  return Ok();
}

Status Editor::ProcessSpecField(pb::Message* request, const FD& field) {
  MessageSlot slot(request, field);
  const bool lines = io::StylingOf(cmd_).On(term::Text::kLines, term::Stream::kStderr);
  out() << term::Paint(lines, "Populate required fields", {term::kBold}) << "\n";
  Result<bool> required = PopulateMessageFields(slot.value(), SkipOptionalFields, {});
  if (!required) return Fail(required.error());
  bool filled = *required;
  if (Confirm(cmd_, "Do you want to populate the optional fields?", false)) {
    Result<bool> optional = PopulateMessageFields(slot.value(), SkipFilledRequiredFields, {});
    if (!optional) return Fail(optional.error());
    filled = filled || *optional;
  }
  if (filled) slot.Attach();
  return Ok();
}

Result<bool> Editor::PopulateMessageFields(pb::Message* message, const SkipFunc& skip,
                                           const Path& path) {
  return PopulateFields(message, skip, path, AllFields(*message->GetDescriptor()));
}

Result<bool> Editor::PopulateFields(pb::Message* message, const SkipFunc& skip, const Path& path,
                                    const std::vector<const FD*>& fields) {
  std::set<const pb::OneofDescriptor*> handled;
  bool filled = false;
  for (const FD* candidate : fields) {
    if (MustBeSkipped(*candidate) || skip(*message, *candidate)) continue;
    const FD* field = candidate;
    bool from_oneof = false;
    if (const pb::OneofDescriptor* oneof = candidate->containing_oneof()) {
      if (handled.count(oneof) != 0) continue;
      handled.insert(oneof);
      from_oneof = true;
      if (oneof->field_count() > 1) {
        std::vector<std::string> items;
        for (int i = 0; i < oneof->field_count(); ++i) {
          items.push_back(LabelFromField(path, *oneof->field(i)));
        }
        if (!io::IsOneofRequired(*oneof)) items.push_back(kDoNotSetAny);
        Result<size_t> chosen = SelectItem(
            cmd_, fmt::format("Select one of ({})", LabelFromOneof(path, *oneof)), items);
        if (!chosen) return Fail(Internal(chosen.error()));
        if (*chosen >= static_cast<size_t>(oneof->field_count())) continue;  // do not set any
        field = oneof->field(static_cast<int>(*chosen));
      } else {
        field = oneof->field(0);
      }
    }
    Result<bool> one = false;
    if (field->cpp_type() == FD::CPPTYPE_MESSAGE && !field->is_map() &&
        !IsWellKnownMessage(*field)) {
      one = PopulateNested(message, *field, from_oneof ? SkipFunc(SkipNoFields) : skip, path);
    } else {
      one = PopulateValue(message, *field, path);
    }
    if (!one) return Fail(one.error());
    filled = filled || *one;
  }
  return filled;
}

Result<bool> Editor::PopulateNested(pb::Message* message, const FD& field, const SkipFunc& skip,
                                    const Path& path) {
  const Path fpath = Extend(path, std::string(field.name()));
  const std::string flag = FlagName(fpath);
  const bool meaningful = io::IsMeaningfulEmpty(field);
  const bool ask = !(IsEffectivelyRequired(field) && !meaningful);
  const bool yes =
      !ask || Confirm(cmd_, fmt::format("Do you want to populate the {} message ?", flag), true);
  if (!yes) {
    if (meaningful && IsFieldPopulated(*message, field) &&
        Confirm(cmd_, fmt::format("Do you want to clear the {} message ?", flag), false)) {
      message->GetReflection()->ClearField(message, &field);
    }
    return false;
  }
  if (field.is_repeated()) return PopulateMessageList(message, field, fpath);
  MessageSlot slot(message, field);
  Result<bool> child = PopulateMessageFields(slot.value(), skip, fpath);
  if (!child) return Fail(child.error());
  if (*child || meaningful) {
    slot.Attach();
    return true;
  }
  return false;
}

Result<bool> Editor::PopulateMessageList(pb::Message* message, const FD& field, const Path& fpath) {
  const std::string flag = FlagName(fpath);
  const pb::Reflection* r = message->GetReflection();
  bool filled = false;
  int counter = 0;
  while (true) {
    if (counter < r->FieldSize(*message, &field)) {
      if (!Confirm(cmd_,
                   fmt::format("Change values for the {} element of the {} list", counter, flag),
                   true)) {
        ++counter;
        continue;
      }
      Result<bool> elem =
          PopulateMessageFields(r->MutableRepeatedMessage(message, &field, counter), SkipNoFields,
                                Extend(fpath, std::to_string(counter)));
      if (!elem) return Fail(elem.error());
      filled = true;
      ++counter;
      continue;
    }
    if (counter > 0 &&
        !Confirm(cmd_, fmt::format("Add another entry to the {} list?", flag), true)) {
      break;
    }
    std::unique_ptr<pb::Message> element(
        r->GetMessageFactory()->GetPrototype(field.message_type())->New());
    Result<bool> elem =
        PopulateMessageFields(element.get(), SkipNoFields, Extend(fpath, std::to_string(counter)));
    if (!elem) return Fail(elem.error());
    if (!*elem) break;  // an element left empty is dropped and ends the list
    r->AddAllocatedMessage(message, &field, element.release());
    filled = true;
    ++counter;
  }
  return filled;
}

Result<bool> Editor::PopulateMessageMap(pb::Message* message, const FD& field, const Path& path) {
  if (!Confirm(cmd_, fmt::format("Do you want to populate the {} map ?", Quote(field.name())),
               true)) {
    return false;
  }
  const pb::Reflection* r = message->GetReflection();
  const FD* key_field = field.message_type()->map_key();
  const FD* value_field = field.message_type()->map_value();
  const std::string label = LabelFromField(path, field);
  const Path fpath = Extend(path, std::string(field.name()));
  bool filled = false;
  // The entries' keys as text, sorted by byte order, with each entry's position.
  const auto keys = [&] {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < r->FieldSize(*message, &field); ++i) {
      out.emplace_back(FieldValueText(r->GetRepeatedMessage(*message, &field, i), *key_field), i);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  while (true) {
    const auto sorted = keys();
    std::vector<std::string> items = {"End editing", "Add new key-value pair"};
    if (!sorted.empty()) {
      items.push_back("Update existing key-value pair");
      items.push_back("Delete existing key-value pair");
    }
    Result<size_t> action =
        SelectItem(cmd_, fmt::format("Choose an action for the {} map", label), items);
    if (!action) return Fail(action.error());
    if (*action == 0) break;
    int position = -1;
    std::string key_text;
    if (*action == 1) {
      Result<std::string> typed = InputStringForField(cmd_, "key", "", *key_field);
      if (!typed) return Fail(typed.error());
      std::unique_ptr<pb::Message> probe(
          r->GetMessageFactory()->GetPrototype(field.message_type())->New());
      Result<bool> parsed = ParseToValue(*key_field, *typed, probe.get());
      if (!parsed) return Fail(parsed.error());
      key_text = FieldValueText(*probe, *key_field);
      for (const auto& [text, index] : sorted) {
        if (text == key_text) position = index;  // an existing key edits that entry
      }
      if (position < 0) {
        r->AddAllocatedMessage(message, &field, probe.release());
        position = r->FieldSize(*message, &field) - 1;
      }
    } else {
      std::vector<std::string> texts;
      for (const auto& k : sorted) texts.push_back(k.first);
      Result<size_t> chosen = SelectItem(cmd_, "Choose the key", texts);
      if (!chosen) return Fail(chosen.error());
      position = sorted[*chosen].second;
      key_text = sorted[*chosen].first;
      if (*action == 3) {
        const int last = r->FieldSize(*message, &field) - 1;
        if (position != last) r->SwapElements(message, &field, position, last);
        r->RemoveLast(message, &field);
        continue;
      }
    }
    pb::Message* entry = r->MutableRepeatedMessage(message, &field, position);
    pb::Message* value = entry->GetReflection()->MutableMessage(entry, value_field);
    Result<bool> child = PopulateMessageFields(value, SkipNoFields, Extend(fpath, key_text));
    if (!child) return Fail(child.error());
    filled = true;
  }
  return filled;
}

Result<bool> Editor::PopulateValue(pb::Message* message, const FD& field, const Path& path) {
  const pb::Reflection* r = message->GetReflection();
  if (field.is_map() && field.message_type()->map_value()->cpp_type() == FD::CPPTYPE_MESSAGE &&
      !IsWellKnownMessage(*field.message_type()->map_value())) {
    return PopulateMessageMap(message, field, path);
  }
  const std::string label = LabelFromField(path, field);
  if (field.cpp_type() == FD::CPPTYPE_ENUM && !field.is_repeated()) {
    const pb::EnumDescriptor* e = field.enum_type();
    std::vector<const pb::EnumValueDescriptor*> values;
    for (int i = 0; i < e->value_count(); ++i) {
      if (e->value(i)->number() == 0 && IsEffectivelyRequired(field)) continue;
      values.push_back(e->value(i));
    }
    std::vector<std::string> items;
    for (const auto* v : values) items.emplace_back(v->name());
    Result<size_t> chosen = SelectItem(cmd_, label, items);
    if (!chosen) return Fail(Internal(chosen.error()));
    if (values[*chosen]->number() == 0) return false;  // the zero value leaves the field be
    r->SetEnum(message, &field, values[*chosen]);
    return true;
  }
  std::string answer;
  if (field.cpp_type() == FD::CPPTYPE_BOOL && !field.is_repeated()) {
    const std::string current =
        r->HasField(*message, &field) && r->GetBool(*message, &field) ? "true" : "false";
    const std::vector<std::string> items = {current, current == "true" ? "false" : "true"};
    Result<size_t> chosen = SelectItem(cmd_, label, items);
    if (!chosen) return Fail(Internal(chosen.error()));
    answer = items[*chosen];
  } else {
    const std::string default_text = FieldValueText(*message, field);
    const std::string first_word = label.substr(0, label.find(' '));
    if (const flags::Flag* flag = cmd_.RunFlags().Lookup(first_word);
        flag != nullptr && !flag->Usage().empty()) {
      out() << flag->Usage() << "\n";
    }
    Result<std::string> typed = InputStringForField(cmd_, label, default_text, field);
    if (!typed) return Fail(Internal(typed.error()));
    answer = std::move(*typed);
  }
  if (answer.empty()) {
    // An empty answer never clears a field; an optional-keyword string becomes "" (present).
    if (field.type() == FD::TYPE_STRING && field.has_optional_keyword()) {
      r->SetString(message, &field, "");
      return true;
    }
    return false;
  }
  return ParseToValue(field, answer, message);
}

Status Editor::ShowResource(const pb::Message& request) {
  Result<std::string> text = io::MarshalOutput(request, /*emit_unpopulated=*/false, format_);
  if (!text) return Fail(Internal(Error::Wrap("marshal output", text.error())));
  const bool lines = io::StylingOf(cmd_).On(term::Text::kLines, term::Stream::kStderr);
  out() << term::Paint(lines, "\nResource will be created:\n\n", {term::kBold})
        << term::Paint(lines, *text, {term::kGreen}) << "\n";
  out().flush();
  return Ok();
}

}  // namespace

std::string FlagName(const std::vector<std::string>& path) {
  std::string joined;
  for (const std::string& element : path) {
    if (element == "metadata" || element == "spec") continue;
    if (!joined.empty()) joined.push_back('-');
    joined += element;
  }
  std::vector<std::string> words;
  std::string word;
  char prev = 0;
  for (char c : joined) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u)) {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      if (std::isupper(u) && std::islower(static_cast<unsigned char>(prev)) && !word.empty()) {
        words.push_back(std::exchange(word, {}));
      }
      word.push_back(static_cast<char>(std::tolower(u)));
    }
    prev = c;
  }
  if (!word.empty()) words.push_back(word);
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out.push_back('-');
    out += words[i];
  }
  return out;
}

std::vector<std::string> FieldTags(const FD& field) {
  std::vector<std::string> tags;
  if (IsEffectivelyRequired(field)) tags.emplace_back("(required)");
  if (field.has_optional_keyword()) tags.emplace_back("(optional)");
  if (io::IsMeaningfulEmpty(field)) tags.emplace_back("(meaningful_empty)");
  if (field.is_map()) {
    tags.emplace_back("(map)");
    const std::string k = ValueKind(*field.message_type()->map_key());
    const std::string v = ValueKind(*field.message_type()->map_value());
    tags.push_back(fmt::format("{0}={1}[,{0}={1}]", k, v));
  } else if (field.is_repeated()) {
    tags.emplace_back("(list)");
    tags.push_back(fmt::format("{0}[,{0}]", ValueKind(field)));
  } else {
    tags.push_back("(" + ValueKind(field) + ")");
    if (field.cpp_type() == FD::CPPTYPE_MESSAGE && io::IsTimestamp(*field.message_type())) {
      tags.emplace_back(kTimestampSample);
    } else if (field.cpp_type() == FD::CPPTYPE_MESSAGE && io::IsDuration(*field.message_type())) {
      tags.emplace_back(kDurationSample);
    }
  }
  return tags;
}

std::string LabelFromField(const std::vector<std::string>& path, const FD& field) {
  return BuildLabelWithTags(Extend(path, std::string(field.name())), FieldTags(field));
}

std::string LabelFromOneof(const std::vector<std::string>& path, const pb::OneofDescriptor& oneof) {
  std::vector<std::string> tags;
  if (io::IsOneofRequired(oneof)) tags.emplace_back("(required)");
  return BuildLabelWithTags(Extend(path, std::string(oneof.name())), tags);
}

bool MustBeSkipped(const FD& field) {
  if (io::IsFieldDeprecated(field) && !IsEffectivelyRequired(field)) return true;
  if (io::IsOutputOnly(field)) return true;
  if (io::IsIdentifier(field)) return true;
  if (field.is_repeated() && !field.is_map() && field.cpp_type() == FD::CPPTYPE_ENUM) return true;
  return field.name() == "resource_version";
}

Status InteractiveInput(const CommandRun& cmd, google::protobuf::Message* request,
                        const io::OutputFormat& format) {
  return Editor(cmd, format).Run(request);
}

}  // namespace quorix::cli::interactive
