#include "base/error.h"

#include <optional>
#include <utility>

namespace quorix {

struct Error::Node {
  std::string message;
  std::optional<Error> cause;
  std::vector<Error> joined;
  std::shared_ptr<const ErrorKind> kind;
};

std::shared_ptr<const Error::Node> Error::MakeNode(std::string message, std::optional<Error> cause,
                                                   std::vector<Error> joined,
                                                   std::shared_ptr<const ErrorKind> kind) {
  return std::make_shared<const Node>(
      Node{std::move(message), std::move(cause), std::move(joined), std::move(kind)});
}

Error::Error(std::string message) : node_(MakeNode(std::move(message), std::nullopt, {}, {})) {}

Error Error::Wrap(std::string_view what, Error cause) {
  std::string text;
  text.reserve(what.size() + 2 + cause.Message().size());
  text.append(what).append(": ").append(cause.Message());
  return WithCause(std::move(text), std::move(cause));
}

Error Error::WithCause(std::string message, Error cause) {
  return Error(MakeNode(std::move(message), std::move(cause), {}, {}));
}

Error Error::Join(std::vector<Error> errors) {
  if (errors.size() == 1) return std::move(errors.front());
  std::string text;
  for (const Error& e : errors) {
    if (!text.empty()) text += '\n';
    text += e.Message();
  }
  return Error(MakeNode(std::move(text), std::nullopt, std::move(errors), {}));
}

const std::string& Error::Message() const { return node_->message; }

const Error* Error::Cause() const { return node_->cause ? &*node_->cause : nullptr; }

std::span<const Error> Error::Joined() const { return node_->joined; }

const ErrorKind* Error::OwnKind() const { return node_->kind.get(); }

const ErrorKind* Error::FindKind(bool (*match)(const ErrorKind&)) const {
  // Chains are short; recursion depth is the wrapping depth.
  if (node_->kind && match(*node_->kind)) return node_->kind.get();
  if (node_->cause) {
    if (const ErrorKind* k = node_->cause->FindKind(match)) return k;
  }
  for (const Error& e : node_->joined) {
    if (const ErrorKind* k = e.FindKind(match)) return k;
  }
  return nullptr;
}

std::string SystemText(const char* text) {
  std::string result = text == nullptr ? "" : text;
  if (!result.empty() && result[0] >= 'A' && result[0] <= 'Z' &&
      !(result.size() > 1 && result[1] >= 'A' && result[1] <= 'Z')) {
    result[0] = static_cast<char>(result[0] - 'A' + 'a');
  }
  return result;
}

}  // namespace quorix
