// The columns that text takes on a terminal, for everything that aligns or cuts text for
// one (tables, help wrapping, the terminal views).
//
//   DisplayWidth("disk")           // 4
//   DisplayWidth("数据盘")          // 6: East Asian Wide and Fullwidth take two columns
//   DisplayWidth("e\u0301")        // 1: a combining mark takes none
//   DisplayWidth("\U0001F600")     // 2: emoji presentation is wide
//   DisplayWidth("\u2764\uFE0F")   // 2: VS16 asks for the emoji form, drawn wide
//   DisplayPrefix("数据盘", 5)      // "数据": a wide character never straddles the cut
//   VisibleWidth("\x1b[1m数据\x1b[0m") // 4: the escape sequences that style text take none
//
// Text is read as cells: a character and the zero-width characters after it, which draw
// over it. Variation selector 16 after a narrow character that has an emoji form (the
// keycap bases "#", "*" and digits, and the symbol blocks from U+00A9 on) makes its cell
// two columns wide, as the terminals that draw emoji do. Controls take no column; a byte
// that is not UTF-8 takes one, as the U+FFFD a terminal draws for it.
#ifndef QUORIX_BASE_DISPLAY_WIDTH_H_
#define QUORIX_BASE_DISPLAY_WIDTH_H_

#include <cstddef>
#include <string_view>

namespace quorix {

/// The columns of `code` alone: 0, 1 or 2.
int CodePointWidth(char32_t code);

/// One cell of text: where it ends and how wide it is.
struct DisplayCell {
  size_t size = 0;   ///< bytes, at least one
  size_t width = 0;  ///< columns: 0 only for a cell of controls or marks alone
};

/// The cell that starts at `text[pos]` (`pos` < size): one character and the zero-width
/// characters that follow it.
DisplayCell NextDisplayCell(std::string_view text, size_t pos);

/// The columns of `text` on a terminal.
size_t DisplayWidth(std::string_view text);

/// The bytes of the escape sequence at `text[pos]`: ESC "[" up to the first byte from 0x40
/// to 0x7E, that byte included (an unterminated one runs to the end of the text); 0 when
/// none starts there.
size_t EscapeSequenceSize(std::string_view text, size_t pos);

/// The columns of `text` on a terminal, its escape sequences (EscapeSequenceSize) taking
/// none: what a terminal shows of styled text.
size_t VisibleWidth(std::string_view text);

/// The longest prefix of `text` that takes at most `columns` columns, cut between cells.
std::string_view DisplayPrefix(std::string_view text, size_t columns);

/// `text` without the cells of its first `columns` columns; a wide cell that straddles
/// the cut is dropped whole.
std::string_view DisplaySuffix(std::string_view text, size_t columns);

}  // namespace quorix

#endif  // QUORIX_BASE_DISPLAY_WIDTH_H_
