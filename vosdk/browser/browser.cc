#include "vosdk/browser/browser.h"

#include <fmt/format.h>

#include <cstring>
#include <mutex>

#include "base/child_process.h"
#include "base/exec_environment.h"
#include "base/text.h"

namespace vosdk::browser {
namespace {

std::mutex opener_mu;
std::vector<std::string>& Opener() {
  static std::vector<std::string> opener = DefaultOpener();
  return opener;
}

}  // namespace

std::string Command::String() const {
  std::string out = path;
  for (size_t i = 1; i < argv.size(); ++i) out += " " + argv[i];
  return out;
}

std::vector<std::string> DefaultOpener() {
#ifdef __APPLE__
  return {"open"};
#else
  return {"xdg-open"};
#endif
}

void SetOpener(std::vector<std::string> opener) {
  std::lock_guard lock(opener_mu);
  Opener() = opener.empty() ? DefaultOpener() : std::move(opener);
}

quorix::Result<Command> NewCommand(const conn::CallContext&, std::string_view url,
                                   const quorix::Environment& env) {
  std::vector<std::string> argv;
  {
    std::lock_guard lock(opener_mu);
    argv = Opener();
  }
  quorix::Result<std::string> path = quorix::LookPath(argv[0], env);
  if (!path) return quorix::Fail(path.error());
  argv.emplace_back(url);
  return Command{*path, std::move(argv), env};
}

quorix::Status Run(const conn::CallContext& ctx, const std::optional<quorix::log::Logger>& logger,
                   const Command& command) {
  if (logger) logger->Debug("exec browser command", {{"cmd", command.String()}});
  quorix::ChildOptions run;
  // The program found along the run's PATH, told the name the opener was given.
  run.program = command.path;
  run.argv = command.argv;
  run.env = command.env;
  run.stdin_from = quorix::ChildInput::kNull;
  run.stdout_to = quorix::ChildOutput::kRead;
  run.stderr_to = quorix::ChildOutput::kWithStdout;
  std::string output;
  run.on_stdout = quorix::AppendChunksTo(output);
  run.cancelled = [&ctx] { return ctx.Done(); };
  const quorix::Result<quorix::ChildExit> exit = quorix::RunChild(run);
  if (const quorix::ChildStartError* start =
          exit ? nullptr : exit.error().As<quorix::ChildStartError>()) {
    return quorix::Fail(
        fmt::format("fork/exec {}: {}", command.path, std::strerror(start->error_number)));
  }
  std::optional<quorix::Error> failure;
  if (!exit && exit.error().Is<quorix::ChildCancelled>()) {
    failure = quorix::Error("signal: killed");
  } else if (!exit) {
    return quorix::Fail(exit.error());
  } else if (exit->signal != 0) {
    failure = quorix::Error(fmt::format("signal: {}", ::strsignal(exit->signal)));
  } else if (!exit->Success()) {
    failure = quorix::Error(exit->Text());
  }
  if (failure) {
    if (logger) {
      logger->Error("open browser command failed", {{"output", output}, {"error", *failure}});
    }
    return quorix::Fail(quorix::Error::Join({*failure, quorix::Error(output)}));
  }
  if (logger) logger->Debug("open browser command completed", {{"output", output}});
  return quorix::Ok();
}

}  // namespace vosdk::browser
