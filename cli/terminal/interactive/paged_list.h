// RunPagedList: a paged API listing in a full-screen view.
//
// One page at a time on the alternate screen (inline where the run's environment forbids
// it, term::AlternateScreenAllowed), scrolled up and down by the viewport's keys
// and the mouse wheel, and sideways four columns at a time with a/A and d/D; Enter or →
// shows the next page (fetched through the caller's function the first time, kept in
// memory afterwards), ← the previous one; q, Q, Esc or Ctrl+C leave. A page whose text is
// blank is skipped. The view is PagedListModel, plain code over messages: tests drive it
// without a terminal.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_PAGED_LIST_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_PAGED_LIST_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "cli/terminal/interactive/term/program.h"
#include "cli/terminal/interactive/viewport.h"

namespace quorix::cli::interactive {

/// One fetched page: its text and the token of the following page (empty for the last).
struct Page {
  std::string text;
  std::string next_page_token;
};

/// Fetches the page that `page_token` names.
using FetchNewPage = std::function<Result<Page>(const std::string& page_token)>;

/// A fetch has returned.
struct PageLoadedMsg {
  int64_t page = 0;  ///< the index the page is meant for
  std::string next_page_token;
  std::string text;
  std::optional<Error> err;
};

/// The view of RunPagedList; see the file comment.
class PagedListModel final : public term::Model {
 public:
  PagedListModel(FetchNewPage fetch, std::string page_token);

  term::Cmds Init() override;
  term::Cmds Update(const term::Msg& msg) override;
  std::string View() const override;

  int64_t curr_page() const { return curr_page_; }
  const std::string& page_token() const { return page_token_; }
  const std::map<int64_t, std::string>& pages() const { return pages_; }
  bool loading() const { return loading_; }
  const std::optional<Error>& err() const { return err_; }
  int x_offset() const { return x_offset_; }
  int max_x_offset() const { return max_x_offset_; }
  const Viewport& viewport() const { return vp_; }
  bool ready() const { return ready_; }

 private:
  term::Cmds FetchPage(int64_t page, std::string token);
  void ShowPage(int64_t page);
  void Recrop();

  int64_t curr_page_ = 0;
  std::string page_token_;
  std::map<int64_t, std::string> pages_;
  bool loading_ = true;
  std::optional<Error> err_;
  int x_offset_ = 0;
  int max_x_offset_ = 0;
  Viewport vp_;
  bool ready_ = false;
  FetchNewPage fetch_;
};

/// Where RunPagedList reads keys and draws (the process's terminal by default).
struct PagedListIO {
  std::istream* input = nullptr;
  std::ostream* output = nullptr;
};

/// Runs the paged list from the page that `page_token` names (empty: the first), for a run
/// in `env`. Errors: a failed fetch's error, unchanged; a failure of the event loop as an
/// InternalError around it (also "the input is not a terminal": without one no key could
/// leave the view).
Status RunPagedList(FetchNewPage fetch, std::string page_token, const Environment& env,
                    PagedListIO io = {});

/// The lines of `text` cut to the columns from `x_offset` up to `x_offset` + `width`
/// (characters, not bytes), each followed by "\n". A CR before a line's LF is dropped;
/// reading stops at a line longer than 1 MiB. A width below 1 gives "".
std::string CropHorizontal(std::string_view text, int width, int x_offset);

/// The character count of the longest line minus `width`, at least 0 (0 for a width of 0
/// or less).
int ComputeMaxXOffset(std::string_view text, int width);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_PAGED_LIST_H_
