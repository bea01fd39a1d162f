// Error: what went wrong, as a value.
//
// An Error is an immutable, cheaply copied chain:
//   - a message, the whole text that is printed ("load config: open file: no such file");
//   - an optional cause, the error it wraps, kept reachable for inspection;
//   - joined errors: independent failures reported together, their texts one a line;
//   - an optional kind: a typed value (derived from ErrorKind) that classifies the failure
//     and may carry data. Kinds are found anywhere in the chain with As<K>() and Is<K>(),
//     so an exit code or a retry decision can be made far from where the error arose.
//
//   Error open = Error("no such file");
//   Error load = Error::Wrap("load config", open);          // "load config: no such file"
//   Error bad = Error::Of(BadInputError{}, load);           // same text, now of a kind
//   if (bad.Is<BadInputError>()) ...
#ifndef QUORIX_BASE_ERROR_H_
#define QUORIX_BASE_ERROR_H_

#include <fmt/format.h>

#include <concepts>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorix {

/// The base of every error kind. A kind is a plain struct deriving from it; its data
/// (a status code, a request ID) is read back through Error::As<K>().
class ErrorKind {
 public:
  virtual ~ErrorKind() = default;
};

/// An immutable error chain; see the file comment.
class Error {
 public:
  /// A leaf error with the given text.
  explicit Error(std::string message);

  /// An error whose text is `what + ": " + cause.Message()`, wrapping the cause.
  static Error Wrap(std::string_view what, Error cause);

  /// An error with a text of its own that wraps `cause` (which the text usually quotes);
  /// for messages where the cause stands elsewhere than at the end.
  static Error WithCause(std::string message, Error cause);

  /// Independent failures as one error: the messages one a line, each reachable.
  /// A single error is returned as it is. `errors` must not be empty.
  static Error Join(std::vector<Error> errors);

  /// `cause` classified as `kind`: the text stays the cause's.
  template <std::derived_from<ErrorKind> K>
  static Error Of(K kind, Error cause) {
    std::string message = cause.Message();
    return Error(MakeNode(std::move(message), std::move(cause), {},
                          std::make_shared<const K>(std::move(kind))));
  }

  /// A leaf error of the given kind.
  template <std::derived_from<ErrorKind> K>
  static Error Of(K kind, std::string message) {
    return Error(
        MakeNode(std::move(message), std::nullopt, {}, std::make_shared<const K>(std::move(kind))));
  }

  /// The full text of the error.
  const std::string& Message() const;

  /// The wrapped error, or null for a leaf or a join.
  const Error* Cause() const;

  /// The errors of a join, empty otherwise.
  std::span<const Error> Joined() const;

  /// The kind of this node alone (not of the chain), or null.
  const ErrorKind* OwnKind() const;

  /// The first kind of type K (or derived from it) in the chain, searched depth-first:
  /// this node, its cause, then each joined error. Null when none.
  template <std::derived_from<ErrorKind> K>
  const K* As() const {
    const ErrorKind* found =
        FindKind([](const ErrorKind& k) { return dynamic_cast<const K*>(&k) != nullptr; });
    return static_cast<const K*>(found);
  }

  /// Whether a kind of type K is anywhere in the chain.
  template <std::derived_from<ErrorKind> K>
  bool Is() const {
    return As<K>() != nullptr;
  }

 private:
  struct Node;
  explicit Error(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  static std::shared_ptr<const Node> MakeNode(std::string message, std::optional<Error> cause,
                                              std::vector<Error> joined,
                                              std::shared_ptr<const ErrorKind> kind);
  const ErrorKind* FindKind(bool (*match)(const ErrorKind&)) const;

  std::shared_ptr<const Node> node_;
};

/// A C library text (strerror, strsignal) as it reads after "…: " in a message: its first
/// letter lower case ("no such file or directory", "killed"), unless the second is a capital
/// too, as in an abbreviation ("CPU time limit exceeded").
std::string SystemText(const char* text);

}  // namespace quorix

template <>
struct fmt::formatter<quorix::Error> : fmt::formatter<std::string_view> {
  auto format(const quorix::Error& e, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.Message(), ctx);
  }
};

#endif  // QUORIX_BASE_ERROR_H_
