#include "cli/flags/value_errors.h"

#include <fmt/format.h>

#include "base/text.h"

namespace quorix::cli::flags {

std::string UnexpectedFlagValueError::Message() const {
  return fmt::format("unexpected flag value {}. Possible values: {}", Quote(value),
                     possible_values);
}

Error UnexpectedFlagValueError::Make(std::string value, std::string possible_values) {
  UnexpectedFlagValueError kind;
  kind.value = std::move(value);
  kind.possible_values = std::move(possible_values);
  std::string message = kind.Message();
  return Error::Of(std::move(kind), std::move(message));
}

std::string MalformedMapItemError::Message() const {
  return fmt::format("{} must be formatted as key=value", item);
}

Error MalformedMapItemError::Make(std::string item) {
  MalformedMapItemError kind;
  kind.item = std::move(item);
  std::string message = kind.Message();
  return Error::Of(std::move(kind), std::move(message));
}

}  // namespace quorix::cli::flags
