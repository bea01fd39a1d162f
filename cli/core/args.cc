#include "cli/core/args.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/excerpt.h"
#include "base/text.h"
#include "cli/core/suggestions.h"

namespace quorix::cli {

Status NoArgs(const Command& cmd, Args args) {
  if (!args.empty()) {
    return Fail(
        fmt::format("unknown command {} for {}", QuotedExcerpt(args[0]), Quote(cmd.CommandPath())));
  }
  return Ok();
}

Status ArbitraryArgs(const Command&, Args) { return Ok(); }

PositionalArgs ExactArgs(int n) {
  return [n](const Command&, Args args) -> Status {
    if (static_cast<int>(args.size()) != n) {
      return Fail(fmt::format("accepts {} arg(s), received {}", n, args.size()));
    }
    return Ok();
  };
}

PositionalArgs MaximumNArgs(int n) {
  return [n](const Command&, Args args) -> Status {
    if (static_cast<int>(args.size()) > n) {
      return Fail(fmt::format("accepts at most {} arg(s), received {}", n, args.size()));
    }
    return Ok();
  };
}

PositionalArgs MinimumNArgs(int n) {
  return [n](const Command&, Args args) -> Status {
    if (static_cast<int>(args.size()) < n) {
      return Fail(fmt::format("requires at least {} arg(s), only received {}", n, args.size()));
    }
    return Ok();
  };
}

PositionalArgs RangeArgs(int min, int max) {
  return [min, max](const Command&, Args args) -> Status {
    const int got = static_cast<int>(args.size());
    if (got < min || got > max) {
      return Fail(fmt::format("accepts between {} and {} arg(s), received {}", min, max, got));
    }
    return Ok();
  };
}

Status OnlyValidArgs(const Command& cmd, Args args) {
  if (cmd.ValidArgs().empty()) return Ok();
  for (const std::string& arg : args) {
    const bool valid = std::any_of(
        cmd.ValidArgs().begin(), cmd.ValidArgs().end(),
        [&](const std::string& v) { return std::string_view(v).substr(0, v.find('\t')) == arg; });
    if (!valid) {
      return Fail(fmt::format("invalid argument {} for {}{}", QuotedExcerpt(arg),
                              Quote(cmd.CommandPath()), SuggestionText(cmd, args[0])));
    }
  }
  return Ok();
}

PositionalArgs MatchAll(std::vector<PositionalArgs> checks) {
  return [checks = std::move(checks)](const Command& cmd, Args args) -> Status {
    for (const PositionalArgs& check : checks) {
      if (Status s = check(cmd, args); !s) return s;
    }
    return Ok();
  };
}

}  // namespace quorix::cli
