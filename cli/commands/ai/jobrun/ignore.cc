#include "cli/commands/ai/jobrun/ignore.h"

namespace quorix::cli::ai {

bool IgnoreMatcher::Match(std::string_view /*rel*/, std::string_view /*name*/,
                          bool /*is_dir*/) const {
  return false;
}

IgnoreMatcher ParseIgnoreFile(std::string_view /*text*/) { return {}; }

Result<IgnoreMatcher> LoadIgnoreFile(const std::string& /*root*/) { return IgnoreMatcher{}; }

bool GlobMatch(std::string_view /*pattern*/, std::string_view /*text*/) { return false; }

bool IsIgnoredDir(std::string_view /*rel*/, std::string_view /*name*/,
                  const IgnoreMatcher& /*matcher*/) {
  return false;
}

bool IsIgnoredFile(std::string_view /*rel*/, std::string_view /*name*/,
                   const IgnoreMatcher& /*matcher*/) {
  return false;
}

}  // namespace quorix::cli::ai
