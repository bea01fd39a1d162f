#include "cli/engine/secret_files.h"

#include <optional>

#include "base/base64.h"
#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/run_environment.h"
#include "cli/flags/builtin_values.h"
#include "cli/input/input.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::engine {

namespace {

bool IsJsonList(const flags::Flag& flag) {
  const std::vector<std::string>* v = flag.Annotation(kJsonList);
  return v != nullptr && !v->empty() && v->front() == "true";
}

// One trailing line break ("\n" or "\r\n") is the file's, not the secret's.
std::string WithoutFinalLineBreak(std::string text) {
  if (text.ends_with('\n')) {
    text.pop_back();
    if (text.ends_with('\r')) text.pop_back();
  }
  return text;
}

}  // namespace

void SecretFiles::Define(Command& cmd, const RequestFlags& request_flags) {
  for (flags::Flag* target : request_flags.Set().Ordered()) {
    if (!target->Secret()) continue;
    std::optional<Form> form;
    std::string usage;
    const std::string secret(target->Name());
    if (IsJsonList(*target)) {
      form = Form::kJsonList;
      usage = "Read the JSON list of --" + secret +
              " from this file (\"-\" for standard input), so that the value need not stand "
              "in the command line.";
    } else if (target->value().Type() == "bytesBase64") {
      form = Form::kBytes;
      usage = "Read --" + secret +
              " from this file, its raw bytes (\"-\" for standard input), so that the value "
              "need not stand in the command line.";
    } else if (target->value().Type() == "string") {
      form = Form::kText;
      usage = "Read --" + secret +
              " from this file (\"-\" for standard input), one trailing line break dropped, "
              "so that the value need not stand in the command line.";
    }
    if (!form) continue;  // a list of strings or a number: no file form for it
    Companion c;
    c.secret = secret;
    c.file = secret + "-file";
    c.form = *form;
    if (cmd.Flags().Lookup(c.file) != nullptr) continue;  // a request field of that name
    c.path = std::make_unique<std::string>();
    cmd.Flags().StringVar(c.path.get(), Text(c.file), "", Text(std::move(usage)));
    cmd.MarkFlagsMutuallyExclusive({c.secret, c.file});
    companions_.push_back(std::move(c));
  }
}

std::vector<std::string> SecretFiles::SecretFlags() const {
  std::vector<std::string> names;
  for (const Companion& c : companions_) names.push_back(c.secret);
  return names;
}

Status SecretFiles::Apply(const CommandRun& cmd, std::string_view positional_input) const {
  std::vector<const Companion*> given;
  for (const Companion& c : companions_) {
    const flags::Flag* file = cmd.RunFlags().Lookup(c.file);
    if (file != nullptr && file->Changed()) given.push_back(&c);
  }
  // Who reads standard input is settled before anything is read from it.
  const Companion* stdin_reader = nullptr;
  for (const Companion* c : given) {
    if (c->path->empty()) {
      return Fail(errors::NewBadInputError(Error("--" + c->file + ": no file named")));
    }
    if (*c->path != "-") continue;
    if (positional_input == "-") {
      return Fail(
          errors::NewBadInputError(Error("standard input holds the request input (\"-\"), so --" +
                                         c->file + " cannot read it too")));
    }
    if (stdin_reader != nullptr) {
      return Fail(errors::NewBadInputError(Error("--" + stdin_reader->file + " and --" + c->file +
                                                 " cannot both read standard input")));
    }
    stdin_reader = c;
  }
  for (const Companion* c : given) {
    auto data =
        io::ReadFlagFile(cmd.InOrStdin(), *c->path, c->file, EnvironmentOf(cmd.GetContext()));
    if (!data) return Fail(data.error());
    std::string value;
    switch (c->form) {
      case Form::kText:
        value = WithoutFinalLineBreak(std::move(*data));
        if (value.empty()) {
          const std::string source = *c->path == "-" ? "standard input" : Quote(*c->path);
          return Fail(errors::NewBadInputError(
              Error("--" + c->file + ": " + source + " holds no value for --" + c->secret)));
        }
        break;
      case Form::kBytes:
        value = Base64Encode(*data);
        break;
      case Form::kJsonList:
        value = std::move(*data);
        break;
    }
    // The flag takes the value as it would from the command line, and so is marked given;
    // a secret flag's own error never quotes the value.
    if (Status s = cmd.RunFlags().Set(c->secret, value); !s)
      return Fail(errors::NewBadInputError(Error::Wrap("--" + c->file, s.error())));
  }
  return Ok();
}

}  // namespace quorix::cli::engine
