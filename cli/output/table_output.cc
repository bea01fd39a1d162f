#include "cli/output/table_output.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "base/base64.h"
#include "base/environment.h"
#include "base/quote.h"
#include "cli/output/field_behavior.h"
#include "cli/output/json_writer.h"
#include "cli/output/jsontext/json_text.h"
#include "cli/output/message_text.h"
#include "cli/output/proto_encoder.h"
#include "cli/output/tablewriter/table.h"
#include "cli/output/tree_builder.h"
#include "vosdk/proto/fieldmask/protobuf/filter.h"
#include "vosdk/proto/fieldmask/protobuf/get_at_path.h"
#include "vosdk/proto/textformat/walk.h"

namespace quorix::cli::io {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;
using vosdk::fieldmask::mask::FieldPath;
using vosdk::fieldmask::mask::Mask;

namespace {

constexpr int kMaxRecursionDepth = 256;

bool IsOperationType(const pb::Descriptor& type) {
  return type.full_name() == "quorix.common.v1alpha1.Operation" ||
         type.full_name() == "quorix.common.v1.Operation";
}

bool IsList(const FD* f) { return f->is_repeated() && !f->is_map(); }

bool HasOperationField(const pb::Descriptor& type) {
  for (int i = 0; i < type.field_count(); ++i) {
    const FD* f = type.field(i);
    if (IsList(f) && f->cpp_type() == FD::CPPTYPE_MESSAGE && IsOperationType(*f->message_type()))
      return true;
  }
  return false;
}

// The recursion test: whether `type`'s own name is reached again from its fields' types
// and nested types; `visited` holds the names met so far.
bool TraverseMessage(const pb::Descriptor& type, int depth,
                     std::unordered_set<std::string>& visited) {
  if (depth >= kMaxRecursionDepth) return true;
  if (visited.contains(type.full_name())) return false;
  visited.insert(type.full_name());
  std::unordered_set<std::string> local;
  for (int i = 0; i < type.field_count(); ++i) {
    const FD* f = type.field(i);
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE) TraverseMessage(*f->message_type(), depth + 1, local);
  }
  for (int i = 0; i < type.nested_type_count(); ++i)
    TraverseMessage(*type.nested_type(i), depth + 1, local);
  const bool recursive = local.contains(type.full_name());
  visited.insert(local.begin(), local.end());
  return recursive;
}

void WalkDescriptor(const pb::Descriptor& type, const Mask* mask, std::vector<std::string>& names,
                    std::vector<int>& numbers, std::vector<ColumnInfo>& columns) {
  for (int i = 0; i < type.field_count(); ++i) {
    const FD* f = type.field(i);
    names.push_back(f->name());
    numbers.push_back(f->number());
    const bool expand = f->cpp_type() == FD::CPPTYPE_MESSAGE && !f->is_repeated() &&
                        !IsRecursive(*f->message_type()) && !IsWellKnown(*f->message_type());
    if (expand) {
      WalkDescriptor(*f->message_type(), mask, names, numbers, columns);
    } else {
      FieldPath path(std::vector<std::string>(names.begin(), names.end()));
      if (path.MatchesSelectMask(mask)) columns.push_back(ColumnInfo{std::move(path), numbers});
    }
    names.pop_back();
    numbers.pop_back();
  }
}

std::string TableIntText(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string TableUintText(uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string FloatText(double v, int bits) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  std::string out;
  jsontext::AppendFloat(out, v, bits);
  return out;
}

std::string EnumName(const pb::EnumDescriptor* type, int number) {
  const pb::EnumValueDescriptor* value = type->FindValueByNumber(number);
  return value != nullptr ? value->name() : TableIntText(number);
}

// The plain text of one scalar value: element `index` of a list, or the singular value.
std::string ScalarText(const pb::Message& m, const FD* f, int index, bool enum_names) {
  const pb::Reflection* r = m.GetReflection();
  const bool rep = index >= 0;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      return TableIntText(rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f));
    case FD::CPPTYPE_INT64:
      return TableIntText(rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f));
    case FD::CPPTYPE_UINT32:
      return TableUintText(rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f));
    case FD::CPPTYPE_UINT64:
      return TableUintText(rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f));
    case FD::CPPTYPE_FLOAT:
      return FloatText(rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f), 32);
    case FD::CPPTYPE_DOUBLE:
      return FloatText(rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f), 64);
    case FD::CPPTYPE_BOOL:
      return (rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f)) ? "true" : "false";
    case FD::CPPTYPE_ENUM: {
      const int number = rep ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f);
      return enum_names ? EnumName(f->enum_type(), number) : TableIntText(number);
    }
    case FD::CPPTYPE_STRING:
      return rep ? r->GetRepeatedString(m, f, index) : r->GetString(m, f);
    case FD::CPPTYPE_MESSAGE:
      return "";
  }
  return "";
}

// A message's JSON with the quotes around a single text value removed.
std::string MessageCell(const pb::Message& m) {
  auto json = MarshalJSON(m, false);
  if (!json) return "";
  std::string_view text = *json;
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

std::string MapCell(const pb::Message& holder, const FD* f) {
  if (holder.GetReflection()->FieldSize(holder, f) == 0) return "{}";
  TreeBuilder builder;
  if (!EncodeField(holder, *f, builder)) return "{}";
  if (builder.Result().empty()) return "{}";
  return jsontext::Dump(builder.Result(), 2);
}

std::string ListCell(const pb::Message& holder, const FD* f) {
  const pb::Reflection* r = holder.GetReflection();
  const int size = r->FieldSize(holder, f);
  if (size == 0) return "[]";
  std::string out = "[";
  if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
    const bool one_line = IsTimestamp(*f->message_type()) || IsDuration(*f->message_type());
    bool first = true;
    for (int i = 0; i < size; ++i) {
      auto json = MarshalJSON(r->GetRepeatedMessage(holder, f, i), false);
      if (!json) continue;
      if (!first) out += one_line ? "," : ",\n";
      first = false;
      out += *json;
    }
    out.push_back(']');
    return out;
  }
  for (int i = 0; i < size; ++i) {
    if (i > 0) out.push_back(',');
    switch (f->cpp_type()) {
      case FD::CPPTYPE_STRING: {
        std::string scratch;
        jsontext::AppendString(out, r->GetRepeatedStringReference(holder, f, i, &scratch));
      } break;
      case FD::CPPTYPE_ENUM:
        if (f->enum_type()->FindValueByNumber(r->GetRepeatedEnumValue(holder, f, i)) != nullptr) {
          jsontext::AppendString(out,
                                 EnumName(f->enum_type(), r->GetRepeatedEnumValue(holder, f, i)));
        } else {
          out += TableIntText(r->GetRepeatedEnumValue(holder, f, i));
        }
        break;
      case FD::CPPTYPE_FLOAT:
      case FD::CPPTYPE_DOUBLE: {
        const double v = f->cpp_type() == FD::CPPTYPE_FLOAT ? r->GetRepeatedFloat(holder, f, i)
                                                            : r->GetRepeatedDouble(holder, f, i);
        if (!std::isfinite(v)) return "[]";  // JSON has no form for these
        jsontext::AppendFloat(out, v, f->cpp_type() == FD::CPPTYPE_FLOAT ? 32 : 64);
        break;
      }
      default:
        out += ScalarText(holder, f, i, true);
    }
  }
  out.push_back(']');
  return out;
}

bool IsStatusCode(const FD* f) {
  return f->name() == "code" && f->containing_type()->full_name() == "google.rpc.Status";
}

// The text of a column's value: `value` is field `f` of its holder.
std::string FieldToString(const FD* f, const vosdk::fieldmask::protobuf::Value& value) {
  const pb::Message& holder = *value.holder();
  if (f->cpp_type() == FD::CPPTYPE_MESSAGE && !f->is_repeated()) {
    if (!holder.GetReflection()->HasField(holder, f)) return "";
    return MessageCell(holder.GetReflection()->GetMessage(holder, f));
  }
  if (f->is_map()) return MapCell(holder, f);
  if (f->is_repeated()) return ListCell(holder, f);
  if (f->cpp_type() == FD::CPPTYPE_ENUM) return ScalarText(holder, f, -1, true);
  if (f->type() == FD::TYPE_BYTES) return holder.GetReflection()->GetString(holder, f);
  if (IsStatusCode(f)) return StatusCodeName(holder.GetReflection()->GetInt32(holder, f));
  return ScalarText(holder, f, -1, true);
}

// Whether the leaf lies in a google.rpc.Status that is not set: its cells stay empty
// rather than showing OK and blanks for an operation still running.
bool InsideEmptyStatus(const pb::Message& m, const ColumnInfo& column, const FD* leaf) {
  if (leaf == nullptr || leaf->containing_type()->full_name() != "google.rpc.Status") return false;
  const vosdk::fieldmask::protobuf::AtPath parent =
      vosdk::fieldmask::protobuf::GetAtFieldPath(m, column.field_path.Parent());
  if (parent.error) return true;
  if (!parent.value.IsValid() || parent.value.field() == nullptr) return false;
  const pb::Message& holder = *parent.value.holder();
  return !holder.GetReflection()->HasField(holder, parent.value.field());
}

// The text of a field on a "name: value" line below the tables.
std::string LineText(const pb::Message& m, const FD* f) {
  if (f->is_repeated() || f->cpp_type() == FD::CPPTYPE_MESSAGE) {
    std::string out;
    JsonWriter writer(&out, 0);
    if (!EncodeField(m, *f, writer)) return "";
    return out;
  }
  if (f->type() == FD::TYPE_BYTES) return Base64Encode(m.GetReflection()->GetString(m, f));
  return ScalarText(m, f, -1, false);
}

struct PendingTable {
  std::string name;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  const FD* fd = nullptr;
};

void Render(const PendingTable& t, const TableOptions& options, std::string& out) {
  tablewriter::Table table(options.style != nullptr ? *options.style : tablewriter::DefaultStyle());
  if (t.header.empty()) return;  // no columns: nothing at all
  if (options.print_name)
    table.AppendHeader(std::vector<std::string>(t.header.size(), t.name), true);
  if (options.print_header) table.AppendHeader(t.header);
  for (const auto& row : t.rows) table.AppendRow(row);
  table.RenderTo(out);
}

}  // namespace

Mask DefaultTableMask(const pb::Descriptor& type) {
  Mask mask;
  if (IsOperationType(type) || HasOperationField(type)) {
    for (std::string_view key : {"id", "description", "created_at", "created_by", "finished_at",
                                 "resource_id", "status"}) {
      mask.MutablePart(key);
    }
    return mask;
  }
  Mask& metadata = mask.MutablePart("metadata");
  for (std::string_view key : {"id", "parent_id", "name", "created_at", "updated_at", "labels"}) {
    metadata.MutablePart(key);
  }
  return mask;
}

std::vector<std::string> TableRowCells(const pb::Message& m,
                                       const std::vector<ColumnInfo>& columns) {
  std::vector<std::string> row;
  row.reserve(columns.size());
  for (const ColumnInfo& column : columns) {
    const vosdk::fieldmask::protobuf::AtPath at =
        vosdk::fieldmask::protobuf::GetAtFieldPath(m, column.field_path);
    if (at.error || !at.value.IsValid() || at.field == nullptr ||
        InsideEmptyStatus(m, column, at.field)) {
      row.emplace_back();
      continue;
    }
    // The service's texts, shown to a person: no control reaches the terminal.
    row.push_back(EscapeControls(FieldToString(at.field, at.value)));
  }
  return row;
}

std::vector<std::string> TableHeader(const std::vector<ColumnInfo>& columns) {
  std::vector<std::string> header;
  header.reserve(columns.size());
  for (const ColumnInfo& column : columns) header.push_back(column.field_path.String());
  return header;
}

bool IsRecursive(const pb::Descriptor& type) {
  static std::mutex mu;
  static auto* cache = new std::unordered_map<const pb::Descriptor*, bool>();
  {
    std::lock_guard<std::mutex> lock(mu);
    if (auto it = cache->find(&type); it != cache->end()) return it->second;
  }
  std::unordered_set<std::string> visited;
  const bool recursive = TraverseMessage(type, 0, visited);
  std::lock_guard<std::mutex> lock(mu);
  cache->emplace(&type, recursive);
  return recursive;
}

std::vector<ColumnInfo> ColumnsForMessage(const pb::Descriptor& type, const Mask* mask) {
  std::vector<ColumnInfo> columns;
  std::vector<std::string> names;
  std::vector<int> numbers;
  WalkDescriptor(type, mask, names, numbers, columns);
  std::stable_sort(columns.begin(), columns.end(), [](const ColumnInfo& a, const ColumnInfo& b) {
    return std::lexicographical_compare(a.field_numbers.begin(), a.field_numbers.end(),
                                        b.field_numbers.begin(), b.field_numbers.end());
  });
  return columns;
}

std::string StatusCodeName(int code) {
  static constexpr const char* kNames[] = {
      "OK",       "Canceled",       "Unknown",          "InvalidArgument",   "DeadlineExceeded",
      "NotFound", "AlreadyExists",  "PermissionDenied", "ResourceExhausted", "FailedPrecondition",
      "Aborted",  "OutOfRange",     "Unimplemented",    "Internal",          "Unavailable",
      "DataLoss", "Unauthenticated"};
  if (code >= 0 && code < static_cast<int>(std::size(kNames))) return kNames[code];
  return fmt::format("Code({})", code);
}

const tablewriter::Style& TableStyleFromEnvironment() {
  // Process-wide: the style of every table the output layer draws, chosen in encoders that
  // no run reaches into (MarshalTable's callers hand no run), from the environment the
  // entry installed once.
  if (const std::optional<std::string> name = ProcessEnvironment().Get("QUORIX_TABLE_STYLE")) {
    if (const tablewriter::Style* style = tablewriter::FindStyle(*name)) return *style;
  }
  return tablewriter::DefaultStyle();
}

Result<std::string> MarshalTable(const pb::Message& message, const Mask* mask) {
  TableOptions options;
  options.style = &TableStyleFromEnvironment();
  if (mask == nullptr || mask->IsEmpty()) {
    const Mask fallback = DefaultTableMask(*message.GetDescriptor());
    return MarshalTableWithOptions(message, &fallback, options);
  }
  return MarshalTableWithOptions(message, mask, options);
}

Result<std::string> MarshalTableWithOptions(const pb::Message& message, const Mask* mask,
                                            const TableOptions& options) {
  std::unique_ptr<pb::Message> copy(message.New());
  copy->CopyFrom(message);
  std::vector<PendingTable> tables;
  std::vector<std::string> lines;
  const pb::Reflection* r = copy->GetReflection();
  for (const FD* f : vosdk::proto::textformat::SetFieldsInOrder(*copy)) {
    if (IsList(f) && f->cpp_type() == FD::CPPTYPE_MESSAGE) {
      const std::vector<ColumnInfo> columns = ColumnsForMessage(*f->message_type(), mask);
      PendingTable table{f->name(), TableHeader(columns), {}, f};
      bool filtered = true;
      const int size = r->FieldSize(*copy, f);
      table.rows.reserve(static_cast<size_t>(size));
      for (int i = 0; i < size; ++i) {
        pb::Message* element = r->MutableRepeatedMessage(copy.get(), f, i);
        if (!vosdk::fieldmask::protobuf::FilterWithSelectMaskAndReduceLists(element, mask, true)) {
          filtered = false;
          break;
        }
        table.rows.push_back(TableRowCells(*element, columns));
      }
      if (filtered) tables.push_back(std::move(table));
      continue;
    }
    lines.push_back(fmt::format("{}: {}", f->name(), EscapeControls(LineText(*copy, f))));
  }
  if (tables.empty()) {
    std::unique_ptr<pb::Message> single(message.New());
    single->CopyFrom(message);
    if (Status s = vosdk::fieldmask::protobuf::FilterWithSelectMaskAndReduceLists(single.get(),
                                                                                  mask, true);
        !s) {
      return Fail(s.error());
    }
    lines.clear();
    const std::vector<ColumnInfo> columns = ColumnsForMessage(*message.GetDescriptor(), mask);
    PendingTable table{message.GetDescriptor()->name(), TableHeader(columns), {}, nullptr};
    table.rows.push_back(TableRowCells(*single, columns));
    tables.push_back(std::move(table));
  }
  std::stable_sort(tables.begin(), tables.end(), [](const PendingTable& a, const PendingTable& b) {
    return (a.fd ? a.fd->number() : 0) < (b.fd ? b.fd->number() : 0);
  });
  TableOptions effective = options;
  effective.print_name = options.print_name || tables.size() > 1;
  std::string out;
  for (const PendingTable& table : tables) Render(table, effective, out);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += lines[i];
  }
  return out;
}

}  // namespace quorix::cli::io
