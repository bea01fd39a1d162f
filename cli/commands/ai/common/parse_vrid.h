// The resource-ID parser of the AI commands, with the error that all of them report.
//
//   Result<vosdk::vrid::Vrid> id = ParseVrid(options.parent_id);
//   if (!id) return Fail(id.error());   // "invalid id x: ..." (exit code 3)
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_PARSE_VRID_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_PARSE_VRID_H_

#include <string_view>

#include "base/result.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::ai {

/// `text` as a resource ID; otherwise an invalid-argument error
/// "invalid id <text>: <the parser's error>".
Result<vosdk::vrid::Vrid> ParseVrid(std::string_view text);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_PARSE_VRID_H_
