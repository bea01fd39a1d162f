#include "cli/commands/ambrel/chat_markdown.h"

#include "cli/output/markdown/markdown.h"

namespace quorix::cli::ambrel {
namespace {

// The palettes: lighter tones on a dark background, deeper ones on a light background.
// Headings end with a reset, inline code with the default colour, an address with the
// underline and colour it took.
constexpr markdown::Theme kDarkTheme = {.heading_on = "\x1b[1;38;5;39m",
                                        .heading_off = "\x1b[0m",
                                        .code_on = "\x1b[38;5;203m",
                                        .code_off = "\x1b[39m",
                                        .link_on = "\x1b[4;38;5;30m",
                                        .link_off = "\x1b[24;39m",
                                        .border_on = "\x1b[38;5;240m",
                                        .border_off = "\x1b[39m"};
constexpr markdown::Theme kLightTheme = {.heading_on = "\x1b[1;38;5;25m",
                                         .heading_off = "\x1b[0m",
                                         .code_on = "\x1b[38;5;124m",
                                         .code_off = "\x1b[39m",
                                         .link_on = "\x1b[4;38;5;24m",
                                         .link_off = "\x1b[24;39m",
                                         .border_on = "\x1b[38;5;249m",
                                         .border_off = "\x1b[39m"};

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
