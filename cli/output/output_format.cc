#include "cli/output/output_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "base/text.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/proto/fieldmask/mask/parse.h"

namespace quorix::cli::io {
namespace {

constexpr std::array<std::string_view, 6> kKnown = {kFormatYAML,  kFormatJSON, kFormatJSONPath,
                                                    kFormatTable, kFormatText, kFormatTerraform};

}  // namespace

Result<std::optional<vosdk::fieldmask::mask::Mask>> ParseTableFormat(std::string_view text) {
  if (text == kFormatTable) return std::optional<vosdk::fieldmask::mask::Mask>();
  std::string_view rest = text;
  if (rest.size() > kFormatTable.size() && rest.starts_with(kFormatTable))
    rest.remove_prefix(kFormatTable.size());
  rest = TrimAsciiSpace(rest);
  if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') {
    auto mask = vosdk::fieldmask::mask::Parse(rest.substr(1, rest.size() - 2));
    if (!mask) return Fail(mask.error());
    return std::optional<vosdk::fieldmask::mask::Mask>(std::move(*mask));
  }
  return Fail(fmt::format("invalid query format: {}", rest));
}

Result<std::optional<io::jsonpath::Template>> ParseJSONPathFormat(std::string_view text) {
  if (text == kFormatJSONPath) return std::optional<io::jsonpath::Template>();
  std::string_view rest = text;
  if (rest.size() > kFormatJSONPath.size() && rest.starts_with(kFormatJSONPath)) {
    rest.remove_prefix(kFormatJSONPath.size());
  }
  rest = TrimAsciiSpace(rest);
  if (rest.size() >= 2 && rest.front() == '=') {
    const std::string_view expression = rest.substr(1);
    const std::string wrapped = expression.starts_with('{') || expression.ends_with('}')
                                    ? std::string(expression)
                                    : fmt::format("{{{}}}", expression);
    auto compiled = io::jsonpath::Template::Parse(wrapped);
    if (!compiled) return Fail(Error::Wrap("failed to parse jsonpath", compiled.error()));
    return std::optional<io::jsonpath::Template>(std::move(*compiled));
  }
  return Fail(fmt::format("invalid jsonpath format: {}", text));
}

Status OutputFormat::Set(std::string_view text) {
  if (text.starts_with(kFormatTable)) {
    kind_ = std::string(kFormatTable);
    raw_ = std::string(text);
    auto mask = ParseTableFormat(text);
    if (!mask) {
      mask_.reset();
      return Fail(mask.error());
    }
    mask_ =
        *mask ? std::make_shared<const vosdk::fieldmask::mask::Mask>(std::move(**mask)) : nullptr;
    return Ok();
  }
  if (text.starts_with(kFormatJSONPath)) {
    kind_ = std::string(kFormatJSONPath);
    raw_ = std::string(text);
    auto compiled = ParseJSONPathFormat(text);
    if (!compiled) {
      jsonpath_.reset();
      return Fail(compiled.error());
    }
    jsonpath_ = std::move(*compiled);
    return Ok();
  }
  if (IsKnown(text)) {
    kind_ = std::string(text);
    raw_ = std::string(text);
    return Ok();
  }
  return Fail(fmt::format("unknown format: {}", text));
}

std::string OutputFormat::PossibleValues() { return fmt::format("{}", fmt::join(kKnown, "|")); }

std::span<const std::string_view> OutputFormat::PossibleValuesSet() { return kKnown; }

bool OutputFormat::IsKnown(std::string_view name) {
  return std::find(kKnown.begin(), kKnown.end(), name) != kKnown.end();
}

std::string OutputFormatUsage() {
  return fmt::format("Output format. Supported values: {}.", OutputFormat::PossibleValues());
}

const OutputFormat& OutputFormat::Default() {
  static const OutputFormat* format = new OutputFormat();  // lives until the process ends
  return *format;
}

Status RefuseTerraformFormat(const OutputFormat& format) {
  if (format.Kind() != kFormatTerraform) return Ok();
  return Fail(
      Error::Of(errors::BadInputError{}, "terraform format is not supported for this command"));
}

}  // namespace quorix::cli::io
