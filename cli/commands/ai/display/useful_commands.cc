#include "cli/commands/ai/display/useful_commands.h"

#include <fmt/format.h>

#include <array>
#include <ostream>

#include "cli/commands/ai/display/markdown.h"
#include "cli/core/command.h"
#include "cli/core/process_args.h"
#include "cli/runtime/textsafe/strip.h"

namespace quorix::cli::ai {
namespace {

// The lines of one kind: each but the last names the program and the resource; the last
// takes the list command. The first is the details line.
struct KindLines {
  std::array<std::string_view, 6> commands;
  std::string_view list;
};

constexpr KindLines kJob = {
    {"- To view job details: \t`{} ai job get {}`\n",
     "- To stream job logs: \t`{} ai job logs {} --follow`\n",
     "- To restart the job: \t`{} ai job restart {}`\n",
     "- To cancel the job: \t`{} ai job cancel {}`\n",
     "- To delete the job: \t`{} ai job delete {}`\n",
     "- To SSH into the job: \t`{} ai job ssh {}`\n"},
    "- List all jobs: \t`{}`\n",
};

constexpr KindLines kDuzezo = {
    {"- To view Duzezo details: \t`{} ai duzezo get {}`\n",
     "- To stream Duzezo logs: \t`{} ai duzezo logs {} --follow`\n",
     "- To restart the Duzezo: \t`{} ai duzezo restart {}`\n",
     "- To stop the Duzezo: \t`{} ai duzezo stop {}`\n",
     "- To delete the Duzezo: \t`{} ai duzezo delete {}`\n",
     "- To SSH into the Duzezo: \t`{} ai duzezo ssh {}`\n"},
    "- List all Duzezos: \t`{}`\n",
};

constexpr KindLines kEndpoint = {
    {"- To view endpoint details: \t`{} ai endpoint get {}`\n",
     "- To stream endpoint logs: \t`{} ai endpoint logs --follow {}`\n",
     "- To restart the endpoint: \t`{} ai endpoint restart {}`\n",
     "- To stop the endpoint: \t`{} ai endpoint stop {}`\n",
     "- To delete the endpoint: \t`{} ai endpoint delete {}`\n",
     "- To SSH into the endpoint: \t`{} ai endpoint ssh {}`\n"},
    "- List all endpoints: \t`{}`\n",
};

}  // namespace

std::string UsefulCommandsMarkdown(std::string_view program, std::string_view kind,
                                   std::string_view id, std::string_view parent_id,
                                   bool with_details) {
  const KindLines& lines = kind == "job" ? kJob : kind == "duzezo" ? kDuzezo : kEndpoint;
  std::string text = "## Useful Commands\n\n";
  for (size_t i = with_details ? 0 : 1; i < lines.commands.size(); ++i) {
    text += fmt::format(fmt::runtime(lines.commands[i]), program, id);
  }
  const std::string list = fmt::format("{} ai {} list --parent-id {}", program, kind, parent_id);
  text += fmt::format(fmt::runtime(lines.list), list);
  return text;
}

std::string ProgramWord() {
  const std::vector<std::string>& args = ProcessArgs();
  return args.empty() ? "quorix" : args.front();
}

void PrintUsefulCommands(std::ostream& out, std::string_view kind, std::string_view id,
                         std::string_view parent_id, bool with_details, bool color) {
  // The parent comes from the server: printed as data, as the IDs are.
  const std::string markdown =
      UsefulCommandsMarkdown(ProgramWord(), kind, textsafe::StripControlSequences(id),
                             textsafe::StripControlSequences(parent_id), with_details);
  std::string rendered = RenderMarkdownInTerminal(markdown, MarkdownTargetOf(out, color));
  // One line break ends the block, whatever the rendering ends with.
  while (rendered.ends_with('\n')) rendered.pop_back();
  out << rendered << '\n';
  out.flush();
  out.clear();
}

}  // namespace quorix::cli::ai
