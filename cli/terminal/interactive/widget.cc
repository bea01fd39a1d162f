#include "cli/terminal/interactive/widget.h"

#include <istream>
#include <ostream>

#include "cli/terminal/interactive/prompt_errors.h"
#include "cli/terminal/interactive/term/escapes.h"
#include "cli/terminal/interactive/term/input.h"
#include "cli/terminal/interactive/term/session.h"
#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::interactive {

bool WidgetColor(const term::Styling& styling, const std::ostream& out) {
  return styling.On(term::Text::kEmphasis, term::Stream::kStdout) && term::IsTerminalStream(out);
}

Status RunWidget(Widget& widget, std::istream& in, std::ostream& out,
                 const term::Styling& styling) {
  const int in_fd = term::StreamFd(in);
  const bool in_tty = term::IsTerminalFd(in_fd);
  const int out_fd = term::StreamFd(out);
  const bool out_tty = term::IsTerminalFd(out_fd);
  const bool color = out_tty && styling.On(term::Text::kEmphasis, term::Stream::kStdout);

  Result<std::unique_ptr<term::InputSource>> source = term::NewInputFor(in);
  if (!source) return Fail(source.error());
  const bool hide = out_tty && !widget.ShowsCursor();
  Result<std::unique_ptr<term::TerminalSession>> session = term::TerminalSession::Begin(
      {.input_fd = in_tty ? in_fd : -1,
       .raw = in_tty,
       .output = &out,
       .output_fd = out_fd,
       .enter = hide ? std::string(term::kHideCursor) : std::string(),
       .leave = hide ? std::string(term::kShowCursor) : std::string()});
  if (!session) return Fail(session.error());

  term::InlineRenderer renderer(out);
  if (out_tty) {
    if (auto ws = term::GetWindowSize(out_fd)) {
      renderer.SetWidth(ws->cols);
      widget.SetWidth(ws->cols);
    }
    renderer.Draw(widget.View(color));
  }
  term::KeyReader reader(**source);
  WidgetState state = WidgetState::kRunning;
  while (state == WidgetState::kRunning) {
    Result<std::optional<term::InputEvent>> event = reader.Next();
    if (!event) {
      if (out_tty) renderer.Keep();
      return Fail(event.error());
    }
    if (!*event) {
      state = WidgetState::kEnded;
      break;
    }
    const term::Key* key = std::get_if<term::Key>(&**event);
    if (key == nullptr) continue;
    state = widget.HandleKey(*key);
    if (out_tty) {
      if (state == WidgetState::kRunning) renderer.Draw(widget.View(color));
    } else if (std::optional<std::string> notice = widget.TakeNotice()) {
      out << *notice << "\n";
      out.flush();
    }
  }

  if (state == WidgetState::kDone) {
    std::optional<std::string> final_line = widget.Final(color);
    if (out_tty) {
      if (final_line) {
        renderer.Draw({*final_line});
        renderer.Keep();
      } else {
        renderer.Erase();
      }
    } else if (final_line) {
      out << *final_line << "\n";
      out.flush();
    }
    (*session)->End();
    return Ok();
  }
  if (out_tty) renderer.Keep();
  (*session)->End();
  return Fail(state == WidgetState::kInterrupted ? NewPromptInterrupted() : NewPromptEndOfInput());
}

}  // namespace quorix::cli::interactive
