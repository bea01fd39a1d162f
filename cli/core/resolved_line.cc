#include "cli/core/resolved_line.h"

#include <utility>

namespace quorix::cli {
namespace {

const ContextKey<ResolvedLine> kLineKey;

}  // namespace

Context WithLine(const Context& ctx, ResolvedLine line) {
  return ctx.WithValueReplaced(kLineKey, std::move(line));
}

const Command* ResolvedLine::WentOnFrom(size_t word) const {
  for (const PassedAlias& passed : aliases) {
    if (passed.word == word) return passed.original;
  }
  return named[word];
}

const ResolvedLine* LineOf(const Context& ctx) { return ctx.Value(kLineKey); }

}  // namespace quorix::cli
