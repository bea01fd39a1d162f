// The painter (base/term/paint.h), its SGR parameters and the text a display may draw
// (base/term/display_text.h) under the terminal layer's names, for the writers in it and
// above it, which write term::Paint beside term::Styling:
//
//   out << term::Paint(styling.On(term::Text::kLines, term::Stream::kStderr), text,
//                      {term::kYellow});
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_STYLE_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_STYLE_H_

#include "base/term/display_text.h"
#include "base/term/paint.h"
#include "base/term/sgr.h"

namespace quorix::cli::term {

using ::quorix::term::AppendPainted;
using ::quorix::term::AppendStyleEnd;
using ::quorix::term::AppendStyleStart;
using ::quorix::term::DisplayText;
using ::quorix::term::Foreground256;
using ::quorix::term::Paint;
using ::quorix::term::Params;
using ::quorix::term::Style;
using ::quorix::term::TruncateDisplay;

using ::quorix::term::kBlue;
using ::quorix::term::kBold;
using ::quorix::term::kBrightBlack;
using ::quorix::term::kBrightCyan;
using ::quorix::term::kBrightYellow;
using ::quorix::term::kCyan;
using ::quorix::term::kDefaultForeground;
using ::quorix::term::kFaint;
using ::quorix::term::kGreen;
using ::quorix::term::kNotUnderlined;
using ::quorix::term::kRed;
using ::quorix::term::kReset;
using ::quorix::term::kUnderline;
using ::quorix::term::kYellow;

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_STYLE_H_
