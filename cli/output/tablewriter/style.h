// Table styles: how a table is drawn, by the names that QUORIX_TABLE_STYLE accepts.
//
// Four styles draw lines (an outer border, a line between columns, a line under the
// header rows): "default" (light box drawing), "bold", "double" and "rounded". The
// fourteen "colored-…" styles draw no lines at all and set cells apart by colours:
// one colour for header rows and two that alternate over data rows.
#ifndef QUORIX_CLI_OUTPUT_TABLEWRITER_STYLE_H_
#define QUORIX_CLI_OUTPUT_TABLEWRITER_STYLE_H_

#include <span>
#include <string_view>

#include "base/term/sgr.h"

namespace quorix::cli::io::tablewriter {

/// The characters of a line style; all empty for the coloured styles.
struct BoxChars {
  std::string_view top_left, top_mid, top_right;
  std::string_view mid_left, mid_mid, mid_right;
  std::string_view bottom_left, bottom_mid, bottom_right;
  std::string_view horizontal, vertical;
};

/// One named style.
struct Style {
  std::string_view name;
  /// Whether the style draws a border and separator lines.
  bool lines;
  BoxChars box;
  /// The colours of header rows, odd and even data rows; plain for none.
  quorix::term::Style header_color, row_color, alt_row_color;
  /// With `lines`, whether they frame the table too (the lines at its top, bottom and
  /// sides, and a blank inside each); without, only those between columns and under the
  /// header rows are drawn.
  bool frame = true;
};

/// The 18 styles, "default" first.
std::span<const Style> Styles();

/// The style of that exact name (case-sensitive), or null.
const Style* FindStyle(std::string_view name);

/// The light line style, "default".
const Style& DefaultStyle();

/// No lines and no colours: columns set apart by the cells' blanks alone. Not one of
/// Styles(), for the layouts that draw their own tables (the events of `describe`).
const Style& BlankStyle();

/// Light lines between columns and under the header rows, no frame: the tables of the
/// assistant's answers. Not one of Styles() either.
const Style& RuledStyle();

}  // namespace quorix::cli::io::tablewriter

#endif  // QUORIX_CLI_OUTPUT_TABLEWRITER_STYLE_H_
