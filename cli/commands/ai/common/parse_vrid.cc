#include "cli/commands/ai/common/parse_vrid.h"

#include <fmt/format.h>

#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

Result<vosdk::vrid::Vrid> ParseVrid(std::string_view text) {
  Result<vosdk::vrid::Vrid> id = vosdk::vrid::Parse(text);
  if (!id) {
    return Fail(errors::NewInvalidArgumentError(
        Error::Wrap(fmt::format("invalid id {}", text), std::move(id).error())));
  }
  return id;
}

}  // namespace quorix::cli::ai
