#include "base/log.h"

#include <mutex>

namespace quorix::log {
namespace {

// Text that reads back as one token is written bare; anything else is quoted.
bool NeedsQuoting(std::string_view s) {
  if (s.empty()) return true;
  for (unsigned char c : s) {
    if (c <= ' ' || c == '=' || c == '"' || c == 0x7F || c >= 0x80) return true;
  }
  return false;
}

void AppendText(std::string& out, std::string_view s) {
  if (NeedsQuoting(s)) {
    AppendQuoted(out, s);
  } else {
    out.append(s);
  }
}

void AppendAttr(std::string& out, std::string_view prefix, const Attr& attr, int depth);

void AppendValue(std::string& out, std::string_view key, const Value& value, int depth) {
  struct Visitor {
    std::string& out;
    std::string_view key;
    int depth;
    void operator()(const std::string& s) { AppendText(out, s); }
    void operator()(int64_t i) { out += std::to_string(i); }
    void operator()(uint64_t u) { out += std::to_string(u); }
    void operator()(double d) { out += fmt::format("{}", d); }
    void operator()(bool b) { out += b ? "true" : "false"; }
    void operator()(std::chrono::nanoseconds d) { AppendText(out, FormatDuration(d)); }
    void operator()(Timestamp t) { out += FormatRFC3339(t, TimePrecision::kNano); }
    void operator()(const std::shared_ptr<Value::Group>&) {}  // handled by AppendAttr
    void operator()(const std::shared_ptr<const LogValuer>& v) {
      if (!v || depth > 8) {
        out += "<nil>";
        return;
      }
      AppendValue(out, key, v->LogValue(), depth + 1);
    }
  };
  std::visit(Visitor{out, key, depth}, value.variant());
}

void AppendAttr(std::string& out, std::string_view prefix, const Attr& attr, int depth) {
  const Value resolved = attr.value.Resolve();
  std::string key = prefix.empty() ? attr.key : std::string(prefix) + "." + attr.key;
  if (const auto* group = std::get_if<std::shared_ptr<Value::Group>>(&resolved.variant())) {
    for (const Attr& a : **group) AppendAttr(out, key, a, depth + 1);
    return;
  }
  if (!out.empty()) out += ' ';
  out += key;
  out += '=';
  AppendValue(out, key, resolved, depth);
}

class TextHandler : public Handler {
 public:
  TextHandler(std::FILE* out, Level level, LineFilter filter)
      : out_(out), level_(level), filter_(filter) {}
  bool Enabled(Level level) const override { return level >= level_; }
  void Handle(const Record& record) override {
    std::string line = FormatRecord(record, /*with_time=*/true);
    if (filter_ != nullptr) line = filter_(line);
    line += '\n';
    std::lock_guard lock(mu_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
  }

 private:
  std::FILE* out_;
  Level level_;
  LineFilter filter_;
  std::mutex mu_;
};

}  // namespace

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::kDebug:
      return "DEBUG";
    case Level::kInfo:
      return "INFO";
    case Level::kWarn:
      return "WARN";
    case Level::kError:
      return "ERROR";
  }
  return "INFO";
}

Value::Value(Group g) : v_(std::make_shared<Group>(std::move(g))) {}

Value Value::Resolve() const {
  Value v = *this;
  for (int i = 0; i < 8; ++i) {
    const auto* valuer = std::get_if<std::shared_ptr<const LogValuer>>(&v.v_);
    if (!valuer || !*valuer) break;
    v = (*valuer)->LogValue();
  }
  return v;
}

std::string FormatRecord(const Record& record, bool with_time) {
  std::string out;
  if (with_time) {
    // Milliseconds are enough to order the lines of one run.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(record.time);
    std::string t = FormatRFC3339(ms, TimePrecision::kSeconds);
    t.pop_back();  // 'Z'
    out +=
        "time=" + t + fmt::format(".{:03}Z", (ms.time_since_epoch().count() % 1000 + 1000) % 1000);
  }
  if (!out.empty()) out += ' ';
  out += "level=";
  out += LevelName(record.level);
  out += " msg=";
  AppendText(out, record.message);
  for (const Attr& a : record.context) AppendAttr(out, "", a, 0);
  for (const Attr& a : record.attrs) AppendAttr(out, "", a, 0);
  return out;
}

std::shared_ptr<Handler> NewTextHandler(std::FILE* out, Level level, LineFilter filter) {
  return std::make_shared<TextHandler>(out, level, filter);
}

void MemoryHandler::Handle(const Record& record) {
  lines_.push_back(FormatRecord(record, /*with_time=*/false));
}

std::vector<std::string> MemoryHandler::Lines() const { return lines_; }

void Logger::Log(Level level, std::string_view message, std::initializer_list<Attr> attrs) const {
  if (!Enabled(level)) return;
  Record record{
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()),
      level, message, context_ ? std::span<const Attr>(*context_) : std::span<const Attr>(),
      std::span<const Attr>(attrs.begin(), attrs.size())};
  handler_->Handle(record);
}

Logger Logger::With(std::initializer_list<Attr> attrs) const {
  Logger l = *this;
  auto merged = std::make_shared<std::vector<Attr>>();
  if (context_) *merged = *context_;
  merged->insert(merged->end(), attrs.begin(), attrs.end());
  l.context_ = std::move(merged);
  return l;
}

}  // namespace quorix::log
