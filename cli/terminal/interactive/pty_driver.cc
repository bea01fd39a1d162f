// A small program that runs one prompt or view on its terminal, for the pseudo-terminal
// tests: the tests start it on a terminal of their own, type keys, read the screen back,
// and check the terminal modes once it has ended.
//
//   pty_driver text <label> <default>     InputString
//   pty_driver secret <label>             InputSensitiveString
//   pty_driver select <label> <item>...   SelectItem
//   pty_driver confirm <question>         Confirm (default yes)
//   pty_driver paged <page>...            RunPagedList over the given page texts
//   pty_driver paged-fail <page>          the second page fails to load
//   pty_driver paged-throw <page>         loading the second page throws (the program aborts)
//   pty_driver preflight-approve          a preflight check that wants the user's approval
//
// It prints "value=<quoted result>" or "error=<message>" after the prompt or view ends, and
// exits 0, or 1 after an error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/text.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/line_run.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/core/run_terminals.h"
#include "cli/core/testing/step_run.h"
#include "cli/terminal/interactive/confirm.h"
#include "cli/terminal/interactive/paged_list.h"
#include "cli/terminal/interactive/preflight.h"
#include "cli/terminal/interactive/prompts.h"
#include "cli/terminal/interactive/term/tty.h"
#include "tests/testmain/live_environment.h"

namespace {

using quorix::Result;
using quorix::Status;
using namespace quorix::cli;

int Report(const Result<std::string>& r) {
  if (r) {
    std::cout << "value=" << quorix::Quote(*r) << std::endl;
    return 0;
  }
  std::cout << "error=" << r.error().Message() << std::endl;
  return 1;
}

interactive::FetchNewPage Pages(std::vector<std::string> pages, bool fail, bool throws) {
  return [pages, fail, throws](const std::string& token) -> Result<interactive::Page> {
    const size_t index = token.empty() ? 0 : std::stoul(token);
    if (index >= 1 && fail) return quorix::Fail("list disks: permission denied");
    if (index >= 1 && throws) throw std::runtime_error("a bug while loading");
    interactive::Page page;
    page.text = index < pages.size() ? pages[index] : "";
    if (index + 1 < pages.size() || ((fail || throws) && index == 0)) {
      page.next_page_token = std::to_string(index + 1);
    }
    return page;
  };
}

}  // namespace

int main(int argc, char** argv) {
  // As the entry does: the driven code reads the live environment.
  quorix::SetProcessEnvironment(quorix::testing::LiveEnvironment());
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return 2;
  // The run's styling is its record's, as the entry hands it: made once of the live
  // environment and the standard streams, --color off.
  Command cmd("driver");
  auto run = std::make_shared<quorix::cli::RunRecord>(quorix::cli::StartingRunRecord(
      quorix::ProcessEnvironment(), quorix::cli::AskStandardTerminals()));
  run->styling.color_switch = false;
  // The prompts run as steps of a run of the command, in the run's context.
  quorix::cli::testing_tree::StepRun step(
      cmd,
      quorix::cli::WithRunRecord(
          quorix::cli::WithEnvironment(quorix::cli::Context(), quorix::ProcessEnvironment()), run));
  const quorix::cli::CommandRun& in_run = step.run;
  const std::string& what = args[0];
  if (what == "text" && args.size() == 3) {
    return Report(interactive::InputString(in_run, args[1], args[2]));
  }
  if (what == "secret" && args.size() == 2) {
    return Report(interactive::InputSensitiveString(in_run, args[1]));
  }
  if (what == "select" && args.size() >= 3) {
    const std::vector<std::string> items(args.begin() + 2, args.end());
    Result<size_t> r = interactive::SelectItem(in_run, args[1], items);
    return Report(r ? Result<std::string>(std::to_string(*r)) : quorix::Fail(r.error()));
  }
  if (what == "confirm" && args.size() == 2) {
    const bool yes = interactive::Confirm(in_run, args[1], true);
    std::cout << "value=" << (yes ? "yes" : "no") << std::endl;
    return 0;
  }
  if (what == "paged" || what == "paged-fail" || what == "paged-throw") {
    std::cout << "$ before the list" << std::endl;
    const std::vector<std::string> pages(args.begin() + 1, args.end());
    const Status s =
        interactive::RunPagedList(Pages(pages, what == "paged-fail", what == "paged-throw"), "",
                                  quorix::ProcessEnvironment());
    return Report(s ? Result<std::string>("left") : quorix::Fail(s.error()));
  }
  if (what == "preflight-approve") {
    auto answer = std::make_shared<quorix::common::v1::PreflightCheckResult>();
    answer->set_requires_user_approval(true);
    const interactive::PreflightOptions options;
    Result<bool> go = options.Run(
        {}, in_run, *answer, quorix::common::v1::PreflightCheckContext::UPDATE,
        [answer](const auto&,
                 const auto&) -> Result<std::shared_ptr<const interactive::PreflightResult>> {
          return interactive::PreflightResultOf<quorix::common::v1::PreflightCheckResult>(answer);
        },
        io::OutputFormat::Default());
    return Report(go ? Result<std::string>(*go ? "perform" : "stop") : quorix::Fail(go.error()));
  }
  return 2;
}
