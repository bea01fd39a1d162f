#include "cli/terminal/interactive/paged_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <vector>

#include "base/display_width.h"
#include "base/lines.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/term/escapes.h"

namespace quorix::cli::interactive {
namespace {

constexpr size_t kMaxLineBytes = size_t{1} << 20;
constexpr int kHorizontalStep = 4;
constexpr std::string_view kFooter =
    " • ←/→ pages • ↑/↓ scroll • A/D = horizontal scroll • q/Esc exit • Enter = next page";

// The lines of `text` as a line scanner reads them; stops (silently) before a line longer
// than kMaxLineBytes.
std::vector<std::string_view> ScanLines(std::string_view text) {
  std::vector<std::string_view> lines;
  const LineRange all = Lines(text);
  for (auto it = all.begin(); it != all.end(); ++it) {
    std::string_view line = *it;
    if (line.size() > kMaxLineBytes) break;
    if (it.ended() && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string CropHorizontal(std::string_view text, int width, int x_offset) {
  if (width < 1) return "";
  const size_t x = static_cast<size_t>(std::max(x_offset, 0));
  std::string out;
  for (std::string_view line : ScanLines(text)) {
    out.append(DisplayPrefix(DisplaySuffix(line, x), static_cast<size_t>(width)));
    out.push_back('\n');
  }
  return out;
}

int ComputeMaxXOffset(std::string_view text, int width) {
  if (width <= 0) return 0;
  size_t longest = 0;
  for (std::string_view line : ScanLines(text)) longest = std::max(longest, DisplayWidth(line));
  return std::max(0, static_cast<int>(longest) - width);
}

PagedListModel::PagedListModel(FetchNewPage fetch, std::string page_token)
    : page_token_(std::move(page_token)), fetch_(std::move(fetch)) {}

term::Cmds PagedListModel::FetchPage(int64_t page, std::string token) {
  term::Cmds cmds;
  cmds.push_back(term::Cmd::Task([fetch = fetch_, page, token = std::move(token)] {
    PageLoadedMsg msg;
    msg.page = page;
    Result<Page> r = fetch(token);
    if (r) {
      msg.text = std::move(r->text);
      msg.next_page_token = std::move(r->next_page_token);
    } else {
      msg.err = r.error();
    }
    return term::Msg(std::move(msg));
  }));
  return cmds;
}

term::Cmds PagedListModel::Init() { return FetchPage(0, page_token_); }

void PagedListModel::Recrop() {
  const auto it = pages_.find(curr_page_);
  if (it == pages_.end()) return;
  vp_.SetContent(CropHorizontal(it->second, vp_.width(), x_offset_));
}

void PagedListModel::ShowPage(int64_t page) {
  curr_page_ = page;
  x_offset_ = 0;
  const std::string& text = pages_.at(page);
  max_x_offset_ = ComputeMaxXOffset(text, vp_.width());
  vp_.SetContent(CropHorizontal(text, vp_.width(), 0));
  vp_.GotoTop();
}

term::Cmds PagedListModel::Update(const term::Msg& msg) {
  using term::KeyType;
  term::Cmds none;
  if (const auto* loaded = std::any_cast<PageLoadedMsg>(&msg)) {
    loading_ = false;
    err_ = loaded->err;
    if (err_) {
      term::Cmds quit;
      quit.push_back(term::Cmd::Quit());
      return quit;
    }
    page_token_ = loaded->next_page_token;
    if (!IsBlank(loaded->text)) {
      pages_[loaded->page] = loaded->text;
      ShowPage(loaded->page);
    }
    return none;
  }
  if (const auto* size = std::any_cast<term::WindowSizeMsg>(&msg)) {
    if (!ready_) {
      ready_ = true;
      vp_ = Viewport(std::max(size->width, 10), std::max(size->height - 2, 3));
    } else {
      vp_.SetWidth(size->width);
      vp_.SetHeight(size->height - 2);
    }
    if (const auto it = pages_.find(curr_page_); it != pages_.end()) {
      max_x_offset_ = ComputeMaxXOffset(it->second, vp_.width());
      x_offset_ = std::clamp(x_offset_, 0, max_x_offset_);
      Recrop();
    }
    return none;
  }
  if (const auto* k = std::any_cast<term::KeyMsg>(&msg)) {
    const term::Key& key = k->key;
    const bool rune = key.type == KeyType::kRune && !key.alt;
    if (key.type == KeyType::kCtrlC || key.type == KeyType::kEscape ||
        (rune && (key.rune == U'q' || key.rune == U'Q'))) {
      term::Cmds quit;
      quit.push_back(term::Cmd::Quit());
      return quit;
    }
    if (key.type == KeyType::kEnter || key.type == KeyType::kRight) {
      if (loading_) return none;
      if (const auto it = pages_.find(curr_page_ + 1); it != pages_.end() && !IsBlank(it->second)) {
        ShowPage(curr_page_ + 1);
        return none;
      }
      if (!page_token_.empty()) {
        loading_ = true;
        err_.reset();
        return FetchPage(curr_page_ + 1, page_token_);
      }
      return none;
    }
    if (key.type == KeyType::kLeft) {
      if (loading_ || curr_page_ == 0) return none;
      if (pages_.count(curr_page_ - 1) != 0) {
        ShowPage(curr_page_ - 1);
      } else {
        // Only a blank first page has no text stored: it shows empty.
        curr_page_ -= 1;
        x_offset_ = 0;
        max_x_offset_ = 0;
        vp_.SetContent("");
        vp_.GotoTop();
      }
      return none;
    }
    if (rune && (key.rune == U'a' || key.rune == U'A')) {
      if (x_offset_ > 0) {
        x_offset_ = std::max(0, x_offset_ - kHorizontalStep);
        Recrop();
      }
      return none;
    }
    if (rune && (key.rune == U'd' || key.rune == U'D')) {
      if (x_offset_ < max_x_offset_) {
        x_offset_ = std::min(max_x_offset_, x_offset_ + kHorizontalStep);
        Recrop();
      }
      return none;
    }
  }
  vp_.Update(msg);
  return none;
}

std::string PagedListModel::View() const {
  if (!ready_) return "\n  Initializing…\n";
  if (loading_) return "\n  Loading…\n";
  if (err_) return fmt::format("\n  Error: {}\n", err_->Message());
  return fmt::format("\n{}\npage {}{}", vp_.View(), curr_page_ + 1, kFooter);
}

Status RunPagedList(FetchNewPage fetch, std::string page_token, const Environment& env,
                    PagedListIO io) {
  PagedListModel model(std::move(fetch), std::move(page_token));
  Status loop = term::RunProgram(model, {.input = io.input != nullptr ? io.input : &std::cin,
                                         .output = io.output != nullptr ? io.output : &std::cout,
                                         .alt_screen = term::AlternateScreenAllowed(env),
                                         .mouse_cell_motion = true,
                                         .require_keys = true});
  if (!loop) return Fail(Error::Of(errors::InternalError{}, loop.error()));
  if (model.err()) return Fail(*model.err());
  return Ok();
}

}  // namespace quorix::cli::interactive
