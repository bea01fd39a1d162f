#include "cli/terminal/interactive/confirm.h"

#include <fmt/format.h>

#include <cctype>
#include <condition_variable>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

#include "base/text.h"
#include "cli/core/command_run.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/prompt_errors.h"
#include "cli/terminal/interactive/term/input.h"
#include "cli/terminal/interactive/term/style.h"
#include "cli/terminal/interactive/term/tty.h"
#include "proto/thread.h"

namespace quorix::cli::interactive {
namespace {

// One line per call, without its line feed; nothing once the input has ended (a partial
// last line counts as ended).
using LineReader = std::function<Result<std::optional<std::string>>()>;

LineReader StreamLines(std::istream& in) {
  return [&in]() -> Result<std::optional<std::string>> {
    std::string line;
    std::getline(in, line);
    if (in.eof()) return std::optional<std::string>();
    if (in.fail()) return Fail("read answer: the input stream failed");
    return std::optional<std::string>(std::move(line));
  };
}

LineReader SourceLines(term::InputSource& source) {
  auto pending = std::make_shared<std::string>();
  return [&source, pending]() -> Result<std::optional<std::string>> {
    while (true) {
      if (const size_t nl = pending->find('\n'); nl != std::string::npos) {
        std::string line = pending->substr(0, nl);
        pending->erase(0, nl + 1);
        return std::optional<std::string>(std::move(line));
      }
      Result<term::Chunk> chunk = source.Read(std::nullopt);
      if (!chunk) return Fail(chunk.error());
      if (chunk->ended) return std::optional<std::string>();
      pending->append(chunk->bytes);
    }
  };
}

std::string Normalize(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return AsciiLowered(s);
}

Result<bool> AskLoop(const LineReader& read_line, std::ostream& out, const term::Styling& styling,
                     std::string_view question, bool default_yes) {
  const bool bold = styling.On(term::Text::kEmphasis, term::Stream::kStdout);
  const std::string q = term::Paint(bold, question, {term::kBold});
  while (true) {
    out << fmt::format("{} {}: ", q, default_yes ? "[Y/n]" : "[y/N]");
    out.flush();
    if (out.fail()) return Fail("write question: the output stream failed");
    Result<std::optional<std::string>> line = read_line();
    if (!line) return Fail(line.error());
    if (!*line) return Fail(NewPromptEndOfInput());
    const std::string answer = Normalize(**line);
    if (answer.empty()) return default_yes;
    if (answer == "y" || answer == "yes") return true;
    if (answer == "n" || answer == "no") return false;
    out << "Please choose one of: y, yes, n, no.\n";
  }
}

// The reader task's one result.
struct Slot {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<Result<bool>> result;
};

}  // namespace

Result<bool> ReadConfirmation(std::istream& in, std::ostream& out, const term::Styling& styling,
                              std::string_view question, bool default_yes) {
  return AskLoop(StreamLines(in), out, styling, question, default_yes);
}

bool Confirm(const CommandRun& cmd, std::string_view question, bool default_yes) {
  Result<bool> answer = ReadConfirmation(cmd.InOrStdin(), cmd.OutOrStdout(), io::StylingOf(cmd),
                                         question, default_yes);
  return answer.has_value() && *answer;
}

Result<bool> ConfirmWithTimeout(const Context& ctx, std::istream& in, std::ostream& out,
                                const term::Styling& styling, std::string_view question,
                                bool default_yes, std::chrono::nanoseconds limit) {
  if (limit <= std::chrono::nanoseconds::zero()) {
    return ReadConfirmation(in, out, styling, question, default_yes);
  }
  // A reader over the descriptor can be stopped while it waits; a stream without one
  // (a string stream) never waits.
  std::unique_ptr<term::InputSource> source;
  if (const int fd = term::StreamFd(in); fd >= 0) {
    Result<std::unique_ptr<term::InputSource>> fd_source = term::NewFdInput(fd);
    if (!fd_source) return Fail(fd_source.error());
    source = std::move(*fd_source);
  } else {
    source = term::NewStreamInput(in);
  }

  auto slot = std::make_shared<Slot>();
  const std::string q(question);
  quorix::proto::Thread reader([&source, &out, styling, q, default_yes, slot] {
    Result<bool> answer = AskLoop(SourceLines(*source), out, styling, q, default_yes);
    std::lock_guard lock(slot->mu);
    slot->result = std::move(answer);
    slot->cv.notify_all();
  });

  const auto deadline = std::chrono::steady_clock::now() + limit;
  Result<bool> outcome = false;
  {
    std::unique_lock lock(slot->mu);
    while (true) {
      if (slot->result) {
        outcome = std::move(*slot->result);
        break;
      }
      if (ctx.Cancelled()) {
        outcome = Fail(Error::Wrap("command context is done", Error("context canceled")));
        break;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) {
        outcome = Fail(fmt::format("confirmation timed out after {}", FormatDuration(limit)));
        break;
      }
      // The context has no way to wake us, so it is looked at every few milliseconds.
      slot->cv.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(20)));
    }
  }
  source->Close();
  reader.join();
  return outcome;
}

}  // namespace quorix::cli::interactive
