#include "cli/engine/secret_files.h"

#include <string_view>

#include "cli/core/annotations.h"
#include "cli/flags/builtin_values.h"
#include "cli/input/input.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::engine {

namespace {

bool IsJsonList(const flags::Flag& flag) {
  const std::vector<std::string>* v = flag.Annotation(kJsonList);
  return v != nullptr && !v->empty() && v->front() == "true";
}

std::string Usage(const flags::Flag& target, bool bytes) {
  const std::string name(target.Name());
  if (bytes) {
    return "Read --" + name +
           " from this file, its raw bytes (\"-\" for standard input), so that the value need "
           "not stand in the command line.";
  }
  return "Read the JSON list of --" + name +
         " from this file (\"-\" for standard input), so that the value need not stand in the "
         "command line.";
}

}  // namespace

void SecretFiles::Define(Command& cmd, flags::FlagSet& request_set) {
  for (flags::Flag* target : request_set.Ordered()) {
    if (!target->Secret()) continue;
    const bool bytes = target->value().Type() == "bytesBase64";
    if (!bytes && !IsJsonList(*target)) continue;
    auto companion = std::make_unique<Companion>();
    companion->target = target;
    companion->bytes = bytes;
    companion->flag = &cmd.Flags().StringVar(
        &companion->path, std::string(target->Name()) + "-file", "", Text(Usage(*target, bytes)));
    companions_.push_back(std::move(companion));
  }
}

Status SecretFiles::Apply(Command& cmd, bool input_reads_stdin) {
  const flags::Flag* stdin_reader = nullptr;
  for (const auto& c : companions_) {
    if (!c->flag->Changed()) continue;
    const std::string target(c->target->Name());
    if (c->target->Changed()) {
      return Fail(errors::NewBadInputError(
          Error("--" + target + " and --" + target + "-file cannot be given together")));
    }
    if (c->path.empty()) {
      return Fail(errors::NewBadInputError(Error("--" + target + "-file names no file")));
    }
    if (c->path == "-") {
      if (input_reads_stdin) {
        return Fail(
            errors::NewBadInputError(Error("standard input holds the request input (\"-\"), so --" +
                                           target + "-file cannot read it too")));
      }
      if (stdin_reader != nullptr) {
        return Fail(
            errors::NewBadInputError(Error("--" + std::string(stdin_reader->Name()) + " and --" +
                                           target + "-file cannot both read standard input")));
      }
      stdin_reader = c->flag;
    }
    auto data = io::ReadFlagFile(cmd.InOrStdin(), c->path, c->flag->Name());
    if (!data) return Fail(data.error());
    // The flag takes the value as it would from the command line, and so is marked given.
    const std::string value = c->bytes ? flags::EncodeBase64(*data) : std::move(*data);
    if (Status s = cmd.Flags().Set(c->target->Name(), value); !s)
      return Fail(errors::NewBadInputError(s.error()));
  }
  return Ok();
}

}  // namespace quorix::cli::engine
