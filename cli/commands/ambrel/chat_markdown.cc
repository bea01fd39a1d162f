#include "cli/commands/ambrel/chat_markdown.h"

#include "cli/output/markdown/markdown.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::ambrel {
namespace {

// The palettes: lighter tones on a dark background, deeper ones on a light background.
// Headings end with a reset, inline code with the default colour, an address with the
// underline and colour it took.
constexpr term::Style Heading(int colour) {
  return {term::Params{term::kBold} + term::Foreground256(colour), term::Params{term::kReset}};
}
constexpr term::Style Code(int colour) {
  return {term::Foreground256(colour), term::Params{term::kDefaultForeground}};
}
constexpr term::Style Link(int colour) {
  return {term::Params{term::kUnderline} + term::Foreground256(colour),
          term::Params{term::kNotUnderlined, term::kDefaultForeground}};
}

constexpr markdown::Theme kDarkTheme = {
    .heading = Heading(39), .code = Code(203), .link = Link(30), .border = Code(240)};
constexpr markdown::Theme kLightTheme = {
    .heading = Heading(25), .code = Code(124), .link = Link(24), .border = Code(249)};

}  // namespace

Result<std::string> RenderChatMarkdown(std::string_view markdown, const MarkdownStyle& style) {
  return markdown::Render(markdown,
                          {.wrap = style.wrap,
                           .layout = markdown::Layout::kAnswer,
                           .escapes = style.color,
                           .theme = style.palette == Palette::kLight ? kLightTheme : kDarkTheme,
                           .tables = true,
                           .links = true,
                           .strip_controls = true});
}

}  // namespace quorix::cli::ambrel
