#include "cli/commands/de8v/pretty.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "base/display_width.h"
#include "base/lines.h"
#include "cli/output/tablewriter/tab_aligner.h"
#include "cli/output/tablewriter/table.h"
#include "cli/terminal/interactive/term/style.h"
#include "quorix/common/v1/resource_event.pb.h"

namespace quorix::cli::de8v {
namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

constexpr char kTimestamp[] = "google.protobuf.Timestamp";
constexpr char kStatus[] = "google.rpc.Status";
constexpr char kMetadata[] = "quorix.common.v1.ResourceMetadata";
constexpr char kEvent[] = "quorix.common.v1.RecurrentResourceEvent";

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (IsUpper(c)) c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

const std::map<std::string, std::string, std::less<>>& Acronyms() {
  static const auto* table = new std::map<std::string, std::string, std::less<>>{
      {"api", "API"},   {"cpu", "CPU"},   {"dns", "DNS"},     {"gpu", "GPU"}, {"grpc", "GRPC"},
      {"guid", "GUID"}, {"http", "HTTP"}, {"https", "HTTPS"}, {"id", "ID"},   {"ip", "IP"},
      {"ipv4", "IPv4"}, {"ipv6", "IPv6"}, {"json", "JSON"},   {"ssh", "SSH"}, {"tcp", "TCP"},
      {"tls", "TLS"},   {"udp", "UDP"},   {"uid", "UID"},     {"url", "URL"}, {"uuid", "UUID"},
      {"yaml", "YAML"}};
  return *table;
}

// Splits at camel-case boundaries: "HTTPServer" → HTTP, Server; "ipv4" stays whole.
void SplitCamel(std::string_view part, std::vector<std::string>& out) {
  std::string current;
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (!current.empty() && IsUpper(c)) {
      const char prev = current.back();
      const bool next_lower = i + 1 < part.size() && IsLower(part[i + 1]);
      if (IsLower(prev) || (IsUpper(prev) && next_lower && current.size() >= 2)) {
        out.push_back(current);
        current.clear();
      }
    }
    current += c;
  }
  if (!current.empty()) out.push_back(current);
}

std::string TimestampText(const gp::Message& m) {
  const gp::Reflection* r = m.GetReflection();
  const gp::Descriptor* d = m.GetDescriptor();
  const int64_t seconds = r->GetInt64(m, d->FindFieldByName("seconds"));
  const int32_t nanos = r->GetInt32(m, d->FindFieldByName("nanos"));
  // Years 1 to 9999, the zero time (the first instant of year 1) excluded.
  constexpr int64_t kMin = -62135596800;
  constexpr int64_t kMax = 253402300799;
  if (seconds < kMin || seconds > kMax || nanos < 0 || nanos >= 1000000000) return "<unknown>";
  if (seconds == kMin && nanos == 0) return "<unknown>";
  const auto days = std::chrono::floor<std::chrono::days>(
      std::chrono::sys_seconds(std::chrono::seconds(seconds)));
  const std::chrono::year_month_day ymd(days);
  const int64_t in_day = seconds - std::chrono::sys_seconds(days).time_since_epoch().count();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lld UTC",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<long long>(in_day / 3600),
                static_cast<long long>(in_day / 60 % 60), static_cast<long long>(in_day % 60));
  return buf;
}

// The time of a timestamp message, or none when missing, out of range or zero.
std::optional<Timestamp> TimeOf(const gp::Message* m) {
  if (m == nullptr || TimestampText(*m) == "<unknown>") return std::nullopt;
  const gp::Reflection* r = m->GetReflection();
  const gp::Descriptor* d = m->GetDescriptor();
  return Timestamp(std::chrono::seconds(r->GetInt64(*m, d->FindFieldByName("seconds"))) +
                   std::chrono::nanoseconds(r->GetInt32(*m, d->FindFieldByName("nanos"))));
}

std::string StatusText(const gp::Message& m) {
  static const char* const kNames[] = {
      "OK",       "Canceled",       "Unknown",          "InvalidArgument",   "DeadlineExceeded",
      "NotFound", "AlreadyExists",  "PermissionDenied", "ResourceExhausted", "FailedPrecondition",
      "Aborted",  "OutOfRange",     "Unimplemented",    "Internal",          "Unavailable",
      "DataLoss", "Unauthenticated"};
  const gp::Reflection* r = m.GetReflection();
  const gp::Descriptor* d = m.GetDescriptor();
  const int32_t code = r->GetInt32(m, d->FindFieldByName("code"));
  std::string text = code >= 0 && code <= 16 ? kNames[code] : "Code(" + std::to_string(code) + ")";
  const std::string message = r->GetString(m, d->FindFieldByName("message"));
  if (!message.empty()) text += ": " + message;
  return text;
}

class Writer {
 public:
  explicit Writer(const PrettyOptions& o) : o_(o) {}

  void Message(const gp::Message& m, int level) {
    const gp::Reflection* r = m.GetReflection();
    const gp::Descriptor* d = m.GetDescriptor();
    const FD* metadata = nullptr;
    for (int i = 0; i < d->field_count(); ++i) {
      const FD* f = d->field(i);
      if (!f->is_repeated() && f->message_type() != nullptr &&
          f->message_type()->full_name() == kMetadata) {
        metadata = f;
        break;
      }
    }
    if (metadata != nullptr && r->HasField(m, metadata)) {
      for (const FD* f : Present(r->GetMessage(m, metadata))) {
        Field(r->GetMessage(m, metadata), f, level);
      }
    }
    std::vector<const FD*> events;
    for (const FD* f : Present(m)) {
      if (f == metadata) continue;
      if (IsEvents(f)) {
        events.push_back(f);
        continue;
      }
      Field(m, f, level);
    }
    for (const FD* f : events) {
      Line(level, Label(f->name()) + ":\n");
      std::string table = EventsTable(m, f);
      while (!table.empty() && table.back() == '\n') table.pop_back();
      for (std::string_view line : SplitLines(table)) BlockLine(level + 1, line);
    }
  }

  void Info() {
    out_ += "\n" +
            term::Paint(o_.color,
                        "Info: event messages were truncated. Use --max-message-size 0 to "
                        "show full messages.",
                        {term::kBlue}) +
            "\n";
  }

  bool truncated() const { return truncated_; }
  const std::string& text() const { return out_; }

 private:
  static bool IsEvents(const FD* f) {
    return f->is_repeated() && !f->is_map() && f->message_type() != nullptr &&
           f->message_type()->full_name() == kEvent;
  }

  static std::vector<const FD*> Present(const gp::Message& m) {
    std::vector<const FD*> fields;
    m.GetReflection()->ListFields(m, &fields);
    return fields;
  }

  std::string Label(std::string_view name) const { return Blue(PrettyLabel(name)); }
  std::string Key(std::string_view key) const { return Blue(key); }

  // `text` in blue when colours are on, each sequence between the aligner's escape marks
  // ("\xff"), so that it takes no column.
  std::string Blue(std::string_view text) const {
    if (!o_.color) return std::string(text);
    constexpr term::Style kBlue = {term::kBlue};
    std::string out = "\xff";
    term::AppendStyleStart(out, true, kBlue);
    out += "\xff";
    out += text;
    out += "\xff";
    term::AppendStyleEnd(out, true, kBlue);
    out += "\xff";
    return out;
  }

  void Line(int level, std::string_view text) {
    out_.append(static_cast<std::size_t>(2 * level), ' ');
    out_ += text;
  }
  // A line of a block, ended.
  void BlockLine(int level, std::string_view text) {
    Line(level, text);
    out_ += '\n';
  }

  static std::string ScalarText(const gp::Message& m, const FD* f, int index) {
    const gp::Reflection* r = m.GetReflection();
    const bool rep = index >= 0;
    switch (f->cpp_type()) {
      case FD::CPPTYPE_ENUM: {
        const int n = rep ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f);
        const gp::EnumValueDescriptor* v = f->enum_type()->FindValueByNumber(n);
        return v != nullptr ? v->name() : std::to_string(n);
      }
      case FD::CPPTYPE_STRING:
        return rep ? r->GetRepeatedString(m, f, index) : r->GetString(m, f);
      case FD::CPPTYPE_BOOL:
        return (rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f)) ? "true" : "false";
      case FD::CPPTYPE_INT32:
        return std::to_string(rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f));
      case FD::CPPTYPE_INT64:
        return std::to_string(rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f));
      case FD::CPPTYPE_UINT32:
        return std::to_string(rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f));
      case FD::CPPTYPE_UINT64:
        return std::to_string(rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f));
      case FD::CPPTYPE_DOUBLE: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g",
                      rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f));
        return buf;
      }
      case FD::CPPTYPE_FLOAT: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g",
                      rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f));
        return buf;
      }
      case FD::CPPTYPE_MESSAGE:
        break;
    }
    return {};
  }

  static bool IsBlock(const FD* f, const std::string& text) {
    return f->cpp_type() == FD::CPPTYPE_STRING && text.find('\n') != std::string::npos;
  }

  // "<label>:\t<value>" or the block form of a multi-line string.
  void Scalar(const std::string& label, const FD* f, const std::string& text, int level,
              const std::string& lead = "") {
    if (IsBlock(f, text)) {
      Line(level, lead + label + ":\t|\n");
      for (std::string_view l : SplitLines(text)) BlockLine(level + 1, l);
      return;
    }
    Line(level, lead + label + ":\t" + text + "\n");
  }

  void Field(const gp::Message& m, const FD* f, int level) {
    const gp::Reflection* r = m.GetReflection();
    if (f->is_map()) return Map(m, f, level);
    if (f->is_repeated()) return List(m, f, level);
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
      return Singular(Label(f->name()), r->HasField(m, f) ? &r->GetMessage(m, f) : nullptr, level);
    }
    Scalar(Label(f->name()), f, ScalarText(m, f, -1), level);
  }

  void Singular(const std::string& label, const gp::Message* v, int level,
                const std::string& lead = "") {
    if (v == nullptr) return Line(level, lead + label + ":\t<none>\n");
    const std::string& type = v->GetDescriptor()->full_name();
    if (type == kTimestamp) return Line(level, lead + label + ":\t" + TimestampText(*v) + "\n");
    if (type == kStatus) return Line(level, lead + label + ":\t" + StatusText(*v) + "\n");
    if (Present(*v).empty()) return Line(level, lead + label + ":\t{}\n");
    Line(level, lead + label + ":\n");
    Message(*v, level + 1);
  }

  void Map(const gp::Message& m, const FD* f, int level, const std::string& lead = "") {
    const gp::Reflection* r = m.GetReflection();
    const int n = r->FieldSize(m, f);
    if (n == 0) return Line(level, lead + Label(f->name()) + ":\t<none>\n");
    Line(level, lead + Label(f->name()) + ":\n");
    const FD* key_f = f->message_type()->map_key();
    const FD* value_f = f->message_type()->map_value();
    std::vector<std::pair<std::string, const gp::Message*>> entries;
    for (int i = 0; i < n; ++i) {
      const gp::Message& e = r->GetRepeatedMessage(m, f, i);
      entries.emplace_back(ScalarText(e, key_f, -1), &e);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, e] : entries) {
      const gp::Reflection* er = e->GetReflection();
      if (value_f->cpp_type() == FD::CPPTYPE_MESSAGE) {
        const gp::Message& v = er->GetMessage(*e, value_f);
        if (v.GetDescriptor()->full_name() == kTimestamp) {
          Line(level + 1, Key(key) + ":\t" + TimestampText(v) + "\n");
        } else if (!Present(v).empty()) {
          Line(level + 1, Key(key) + ":\n");
          Message(v, level + 2);
        } else {
          Line(level + 1, Key(key) + ":\t{}\n");
        }
      } else {
        Scalar(Key(key), value_f, ScalarText(*e, value_f, -1), level + 1);
      }
    }
  }

  void List(const gp::Message& m, const FD* f, int level, const std::string& lead = "",
            bool events_as_items = false) {
    const gp::Reflection* r = m.GetReflection();
    const int n = r->FieldSize(m, f);
    if (n == 0) return Line(level, lead + Label(f->name()) + ":\t<none>\n");
    if (IsEvents(f) && !events_as_items) return;
    Line(level, lead + Label(f->name()) + ":\n");
    for (int i = 0; i < n; ++i) {
      if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
        const gp::Message& item = r->GetRepeatedMessage(m, f, i);
        if (item.GetDescriptor()->full_name() == kTimestamp) {
          Line(level + 1, "-\t" + TimestampText(item) + "\n");
        } else {
          ListMessage(item, level + 1);
        }
        continue;
      }
      const std::string text = ScalarText(m, f, i);
      if (IsBlock(f, text)) {
        Line(level + 1, "-\t|\n");
        for (std::string_view l : SplitLines(text)) BlockLine(level + 2, l);
      } else {
        Line(level + 1, "-\t" + text + "\n");
      }
    }
  }

  void ListMessage(const gp::Message& item, int level) {
    std::vector<const FD*> fields = Present(item);
    if (fields.empty()) return Line(level, "-\t{}\n");
    const gp::Reflection* r = item.GetReflection();
    const FD* first = fields.front();
    if (first->is_map()) {
      Map(item, first, level, "- ");
    } else if (first->is_repeated()) {
      List(item, first, level, "- ", /*events_as_items=*/true);
    } else if (first->cpp_type() == FD::CPPTYPE_MESSAGE) {
      Singular(Label(first->name()), &r->GetMessage(item, first), level, "- ");
    } else {
      Scalar(Label(first->name()), first, ScalarText(item, first, -1), level, "- ");
    }
    for (std::size_t i = 1; i < fields.size(); ++i) Field(item, fields[i], level + 1);
  }

  std::string Age(const gp::Message* first, const gp::Message* last, int64_t count) const {
    const std::optional<Timestamp> last_at = TimeOf(last);
    if (!last_at) return "<unknown>";
    std::string age = EventDuration(o_.now - *last_at);
    const std::optional<Timestamp> first_at = TimeOf(first);
    if (count >= 2 && first_at) {
      age += " (x" + std::to_string(count) + " over " + EventDuration(*last_at - *first_at) + ")";
    }
    return age;
  }

  std::string EventMessage(const ::quorix::common::v1::ResourceEvent& e) {
    std::string text = e.message();
    const std::string error = e.has_error() ? StatusText(e.error()) : std::string();
    if (!error.empty()) text = text.empty() ? error : text + " (" + error + ")";
    if (o_.max_message_size == 0 || text.empty()) return text;
    std::vector<std::string> lines;
    for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
    if (static_cast<int64_t>(lines.size()) <= o_.max_message_size) return text;
    lines.resize(static_cast<std::size_t>(o_.max_message_size));
    lines.push_back(term::Paint(o_.color, "...", {term::kBlue}));
    truncated_ = true;
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i == 0 ? "" : "\n") + lines[i];
    return out;
  }

  std::string EventsTable(const gp::Message& m, const FD* f) {
    static const char* const kLevels[] = {"<unknown>", "Debug", "Normal", "Warning", "Error"};
    static constexpr term::Style kLevelStyles[] = {
        {}, {term::kBlue}, {term::kGreen}, {term::kYellow}, {term::kRed}};
    std::vector<std::vector<std::string>> rows = {{"Type", "Reason", "Age", "Message"},
                                                  {"----", "------", "---", "-------"}};
    const gp::Reflection* r = m.GetReflection();
    for (int i = 0; i < r->FieldSize(m, f); ++i) {
      ::quorix::common::v1::RecurrentResourceEvent event;
      event.CopyFrom(r->GetRepeatedMessage(m, f, i));
      const auto& e = event.last_occurrence();
      const int lv =
          event.has_last_occurrence() && e.level() >= 1 && e.level() <= 4 ? e.level() : 0;
      rows.push_back(
          {term::Paint(o_.color, kLevels[lv], kLevelStyles[lv]), e.code(),
           Age(event.has_first_occurred_at() ? &event.first_occurred_at() : nullptr,
               event.has_last_occurrence() && e.has_occurred_at() ? &e.occurred_at() : nullptr,
               event.occurrence_count()),
           EventMessage(e)});
    }
    // Blank-separated columns, as wide as their widest line of text, the levels' colours
    // taking no columns; the two title rows are data rows, so they keep their case.
    io::tablewriter::Table table(io::tablewriter::BlankStyle(),
                                 {.measure = &quorix::VisibleWidth, .trim_right = true});
    for (auto& row : rows) table.AppendRow(std::move(row));
    return table.Render();
  }

  const PrettyOptions& o_;
  std::string out_;
  bool truncated_ = false;
};

}  // namespace

std::string PrettyLabel(std::string_view name) {
  for (char c : name) {
    if (!IsLower(c) && !IsUpper(c) && !IsDigit(c) && c != '_' && c != '-') return std::string(name);
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t sep = name.find_first_of("_-", start);
    std::string_view piece = name.substr(start, sep - start);
    if (!piece.empty()) SplitCamel(piece, parts);
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  std::string label;
  for (const std::string& p : parts) {
    if (!label.empty()) label += ' ';
    const std::string lower = Lower(p);
    if (auto it = Acronyms().find(lower); it != Acronyms().end()) {
      label += it->second;
    } else {
      std::string word = lower;
      if (IsLower(word[0])) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      label += word;
    }
  }
  return label;
}

std::string EventDuration(std::chrono::nanoseconds d) {
  const int64_t s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  const int64_t m = s / 60;
  const int64_t h = s / 3600;
  auto with = [](int64_t a, const char* ua, int64_t b, const char* ub) {
    return std::to_string(a) + ua + (b != 0 ? std::to_string(b) + ub : "");
  };
  if (s < -1) return "<invalid>";
  if (s < 0) return "0s";
  if (s < 120) return std::to_string(s) + "s";
  if (m < 10) return with(m, "m", s - 60 * m, "s");
  if (m < 180) return std::to_string(m) + "m";
  if (h < 8) return with(h, "h", m % 60, "m");
  if (h < 48) return std::to_string(h) + "h";
  if (h < 192) return with(h / 24, "d", h % 24, "h");
  if (h < 17520) return std::to_string(h / 24) + "d";
  if (h < 70080) return with(h / 8760, "y", (h / 24) % 365, "d");
  return std::to_string(h / 8760) + "y";
}

std::string AlignTabs(std::string_view text) {
  // The labels' colour sequences sit between 0xFF bytes and count by their characters: a
  // coloured label is nine wider than it looks, as the layout has it.
  return io::tablewriter::AlignTabs(text, {.escape = '\xff'});
}

std::string MarshalPretty(const google::protobuf::Message& message, const PrettyOptions& options) {
  Writer w(options);
  w.Message(message, 0);
  std::string text = w.text();
  if (w.truncated()) {
    Writer info(options);
    info.Info();
    text += info.text();
  }
  std::string out = AlignTabs(text);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace quorix::cli::de8v
