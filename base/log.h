// A structured logger: a message with key/value attributes at a level.
//
// A default Logger discards everything, so code logs freely and pays only for building
// its attributes. The text handler writes one line a record to standard error:
//
//   time=2026-12-16T17:01:23.123Z level=DEBUG msg="call done" method=Get duration=12ms
//
// Keys are lower case. A value that holds secrets logs through LogValuer, which presents
// a sanitised form of it only when a record is actually written.
//
//   log::Logger logger = log::Logger(log::NewTextHandler(stderr, log::Level::kDebug));
//   logger.Debug("call done", {{"method", name}, {"duration", elapsed}});
#ifndef QUORIX_BASE_LOG_H_
#define QUORIX_BASE_LOG_H_

#include <chrono>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/text.h"

namespace quorix::log {

/// Severity of a record; a handler writes records at or above its own level.
enum class Level : int { kDebug = -4, kInfo = 0, kWarn = 4, kError = 8 };

/// "DEBUG", "INFO", "WARN" or "ERROR".
std::string_view LevelName(Level level);

class Value;
struct Attr;

/// Implemented by values that log as something other than themselves, such as a
/// sanitised copy of a message that holds tokens. Called only when a record is written.
class LogValuer {
 public:
  virtual ~LogValuer() = default;
  /// The value to log in place of this one.
  virtual Value LogValue() const = 0;
};

/// One attribute value: text, a number, a flag, a duration, a time, an error's text,
/// a group of attributes, or a LogValuer resolved when written.
class Value {
 public:
  using Group = std::vector<Attr>;

  Value() : v_(std::string()) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(bool b) : v_(b) {}
  template <std::signed_integral I>
  requires(!std::same_as<I, bool>) Value(I i) : v_(static_cast<int64_t>(i)) {}
  template <std::unsigned_integral U>
  requires(!std::same_as<U, bool>) Value(U u) : v_(static_cast<uint64_t>(u)) {}
  Value(double d) : v_(d) {}
  template <typename Rep, typename Period>
  Value(std::chrono::duration<Rep, Period> d)
      : v_(std::chrono::duration_cast<std::chrono::nanoseconds>(d)) {}
  Value(Timestamp t) : v_(t) {}
  Value(const Error& e) : v_(e.Message()) {}
  Value(Group g);
  Value(std::shared_ptr<const LogValuer> valuer) : v_(std::move(valuer)) {}

  /// The alternatives, in this order.
  using Variant =
      std::variant<std::string, int64_t, uint64_t, double, bool, std::chrono::nanoseconds,
                   Timestamp, std::shared_ptr<Group>, std::shared_ptr<const LogValuer>>;
  const Variant& variant() const { return v_; }

  /// This value with every LogValuer replaced by what it presents (bounded depth).
  Value Resolve() const;

 private:
  Variant v_;
};

/// A key and its value.
struct Attr {
  std::string key;
  Value value;
};

/// Everything a handler gets for one record.
struct Record {
  Timestamp time;
  Level level;
  std::string_view message;
  std::span<const Attr> context;  ///< attributes bound with Logger::With
  std::span<const Attr> attrs;    ///< attributes of this record
};

/// Where records go.
class Handler {
 public:
  virtual ~Handler() = default;
  /// Whether a record at `level` would be written.
  virtual bool Enabled(Level level) const = 0;
  /// Writes one record; called only when Enabled.
  virtual void Handle(const Record& record) = 0;
};

/// Rewrites a record's whole line before it is written (masks what must not be shown).
using LineFilter = std::string (*)(std::string_view line);

/// A handler that writes key=value lines to `out` for records at or above `level`, each
/// through `filter` when one is given. Lines are written whole, so concurrent records do
/// not interleave.
std::shared_ptr<Handler> NewTextHandler(std::FILE* out, Level level, LineFilter filter = nullptr);

/// A handler that keeps its text lines in memory (tests and captured diagnostics).
class MemoryHandler : public Handler {
 public:
  explicit MemoryHandler(Level level = Level::kDebug) : level_(level) {}
  bool Enabled(Level level) const override { return level >= level_; }
  void Handle(const Record& record) override;
  /// The lines written so far, without the time attribute.
  std::vector<std::string> Lines() const;

 private:
  Level level_;
  std::vector<std::string> lines_;
};

/// The key=value text of one record, as the text handler writes it (without the line
/// break). `with_time` adds the leading time attribute.
std::string FormatRecord(const Record& record, bool with_time);

/// A logger; copies share the handler.
class Logger {
 public:
  /// A logger that discards everything.
  Logger() = default;
  explicit Logger(std::shared_ptr<Handler> handler) : handler_(std::move(handler)) {}

  /// Whether a record at `level` would be written; check it before building costly
  /// attributes.
  bool Enabled(Level level) const { return handler_ && handler_->Enabled(level); }

  void Log(Level level, std::string_view message, std::initializer_list<Attr> attrs = {}) const;
  void Debug(std::string_view message, std::initializer_list<Attr> attrs = {}) const {
    Log(Level::kDebug, message, attrs);
  }
  void Info(std::string_view message, std::initializer_list<Attr> attrs = {}) const {
    Log(Level::kInfo, message, attrs);
  }
  void Warn(std::string_view message, std::initializer_list<Attr> attrs = {}) const {
    Log(Level::kWarn, message, attrs);
  }
  void Error(std::string_view message, std::initializer_list<Attr> attrs = {}) const {
    Log(Level::kError, message, attrs);
  }

  /// A logger that adds `attrs` to every record.
  Logger With(std::initializer_list<Attr> attrs) const;

 private:
  std::shared_ptr<Handler> handler_;
  std::shared_ptr<const std::vector<Attr>> context_;
};

}  // namespace quorix::log

#endif  // QUORIX_BASE_LOG_H_
