#include "cli/output/tablewriter/style.h"

namespace quorix::cli::io::tablewriter {
namespace {

constexpr BoxChars kLight = {"┌", "┬", "┐", "├", "┼", "┤", "└", "┴", "┘", "─", "│"};
constexpr BoxChars kHeavy = {"┏", "┳", "┓", "┣", "╋", "┫", "┗", "┻", "┛", "━", "┃"};
constexpr BoxChars kDouble = {"╔", "╦", "╗", "╠", "╬", "╣", "╚", "╩", "╝", "═", "║"};
constexpr BoxChars kRounded = {"╭", "┬", "╮", "├", "┼", "┤", "╰", "┴", "╯", "─", "│"};
constexpr BoxChars kNone = {};

// Data rows of the coloured styles alternate between two shades; black text on white
// and bright white for the "black-on" styles, white and bright white on black for the
// "on-black" ones.
constexpr Style kStyles[] = {
    {"default", true, kLight, {}, {}, {}},
    {"bold", true, kHeavy, {}, {}, {}},
    {"double", true, kDouble, {}, {}, {}},
    {"rounded", true, kRounded, {}, {}, {}},
    {"colored-bright", false, kNone, {1, 30, 106}, {30, 107}, {30, 47}},
    {"colored-dark", false, kNone, {1, 97, 46}, {97, 40}, {37, 40}},
    {"colored-black-on-blue-white", false, kNone, {1, 30, 44}, {30, 107}, {30, 47}},
    {"colored-black-on-cyan-white", false, kNone, {1, 30, 46}, {30, 107}, {30, 47}},
    {"colored-black-on-green-white", false, kNone, {1, 30, 42}, {30, 107}, {30, 47}},
    {"colored-black-on-magenta-white", false, kNone, {1, 30, 45}, {30, 107}, {30, 47}},
    {"colored-black-on-yellow-white", false, kNone, {1, 30, 43}, {30, 107}, {30, 47}},
    {"colored-black-on-red-white", false, kNone, {1, 30, 41}, {30, 107}, {30, 47}},
    {"colored-blue-white-on-black", false, kNone, {1, 94, 40}, {97, 40}, {37, 40}},
    {"colored-cyan-white-on-black", false, kNone, {1, 96, 40}, {97, 40}, {37, 40}},
    {"colored-green-white-on-black", false, kNone, {1, 92, 40}, {97, 40}, {37, 40}},
    {"colored-magenta-white-on-black", false, kNone, {1, 95, 40}, {97, 40}, {37, 40}},
    {"colored-red-white-on-black", false, kNone, {1, 91, 40}, {97, 40}, {37, 40}},
    {"colored-yellow-white-on-black", false, kNone, {1, 93, 40}, {97, 40}, {37, 40}},
};

}  // namespace

std::span<const Style> Styles() { return kStyles; }

const Style* FindStyle(std::string_view name) {
  for (const Style& style : kStyles) {
    if (style.name == name) return &style;
  }
  return nullptr;
}

const Style& DefaultStyle() { return kStyles[0]; }

const Style& BlankStyle() {
  static constexpr Style kBlank = {"", false, kNone, {}, {}, {}};
  return kBlank;
}

const Style& RuledStyle() {
  static constexpr BoxChars kRuled = {"", "", "", "", "┼", "", "", "", "", "─", "│"};
  static constexpr Style kRuledStyle = {"", true, kRuled, {}, {}, {}, false};
  return kRuledStyle;
}

}  // namespace quorix::cli::io::tablewriter
