#include "cli/engine/reset_mask.h"

#include <fmt/format.h>

#include <vector>

#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/proto/fieldmask/mask/parse.h"

namespace quorix::cli::engine {

using flags::Flag;
using flags::FlagSet;
using vosdk::fieldmask::mask::Mask;

namespace {

// Whether the annotation holds exactly the one value "true".
bool IsTrueAnnotation(const Flag& flag, std::string_view key) {
  const std::vector<std::string>* values = flag.Annotation(key);
  return values != nullptr && values->size() == 1 && values->front() == "true";
}

}  // namespace

Result<Mask> ResetMaskByFlags(const FlagSet& flags) {
  Mask result;
  std::vector<Error> errors;
  flags.VisitAll([&](const Flag& flag) {
    const std::string current = flag.value().String();
    bool at_default = current == flag.DefValue();
    if (IsTrueAnnotation(flag, kJsonList) && current == "[]") at_default = true;
    const bool qualifies = at_default || IsTrueAnnotation(flag, kForceReset);
    if (!flag.Changed() || !qualifies) return;
    const std::vector<std::string>* paths = flag.Annotation(kFieldMask);
    if (paths == nullptr) return;
    if (paths->empty()) {
      errors.push_back(Error("field mask is empty"));
      return;
    }
    auto mask = vosdk::fieldmask::mask::Parse(paths->front());
    if (!mask) {
      errors.push_back(mask.error());
      return;
    }
    if (Status merged = result.Merge(*mask); !merged) errors.push_back(merged.error());
  });
  if (!errors.empty()) return Fail(Error::Join(std::move(errors)));
  return result;
}

Result<Mask> ResetMaskByPaths(std::span<const std::string> paths) {
  Mask result;
  for (size_t i = 0; i < paths.size(); ++i) {
    const size_t number = i + 1;
    const std::string_view text = TrimAsciiSpace(paths[i]);
    if (text.empty()) return Fail(fmt::format("mask path #{} is empty", number));
    auto mask = vosdk::fieldmask::mask::Parse(text);
    if (!mask) {
      return Fail(Error::WithCause(
          fmt::format("parse mask path #{} ({}): {}", number, Quote(text), mask.error().Message()),
          mask.error()));
    }
    if (Status merged = result.Merge(*mask); !merged) {
      return Fail(Error::WithCause(fmt::format("merge mask path #{} ({}): {}", number, Quote(text),
                                               merged.error().Message()),
                                   merged.error()));
    }
  }
  return result;
}

Result<std::string_view> GetUpdateMode(const Flag* patch, const Flag* full, std::string_view input,
                                       std::string_view file) {
  if (patch == nullptr || full == nullptr) {
    return Fail(Error::Of(errors::InternalError{}, "'patch' or 'full' flag is nil"));
  }
  const bool patch_on = patch->value().String() == "true";
  const bool full_on = full->value().String() == "true";
  if (patch->Changed()) {
    if (full->Changed() && patch_on == full_on) {
      return Fail(
          Error::Of(errors::InvalidArgumentError{},
                    "please use '--patch=true' to update only set fields or '--full=true' for a "
                    "complete resource update"));
    }
    return patch_on ? kUpdateModePatch : kUpdateModeFull;
  }
  if (full->Changed()) return full_on ? kUpdateModeFull : kUpdateModePatch;
  return !input.empty() || !file.empty() ? kUpdateModeFull : kUpdateModePatch;
}

}  // namespace quorix::cli::engine
