#include "cli/commands/ai/common/duzezo/raverere_files.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "cli/commands/ai/common/duzezo/raverere_paths.h"
#include "cli/commands/ai/common/duzezo/raverere_scripts.h"
#include "cli/commands/ai/common/duzezo/raverere_words.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/shell_quote.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/proto/sanitize/sanitize.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;

constexpr char kNoEntrypointScript[] =
    "#!/bin/sh\n"
    "printf '%s\\n' 'The source Job did not override its image entrypoint; run the image "
    "default command manually.' >&2\n"
    "exit 2\n";

Error FileInvalid(std::string message) {
  return errors::NewInvalidArgumentError(Error(std::move(message)));
}

Error FileInvalidBecause(std::string_view what, const Error& cause) {
  return errors::NewInvalidArgumentError(Error::Wrap(what, cause));
}

Result<std::string> RaverereJson(const google::protobuf::Message& message, std::string_view what) {
  auto text = io::MarshalJSON(message, /*emit_unpopulated=*/false);
  if (!text) return Fail(errors::NewInternalError(Error::Wrap(what, text.error())));
  return *std::move(text) + "\n";
}

}  // namespace

pb::CreateJobRequest RerunManifest(const pb::Job& job) {
  pb::CreateJobRequest request;
  request.mutable_metadata()->set_parent_id(job.metadata().parent_id());
  request.mutable_metadata()->set_name(job.metadata().name() + "-rerun");
  pb::JobSpec& spec = *request.mutable_spec();
  spec = job.spec();
  // Hides whatever the schema marks sensitive, then leaves out the stand-ins of the values
  // a rerun would otherwise send as they stand.
  vosdk::proto::Sanitize(&spec);
  for (pb::JobSpec::EnvironmentVariable& variable : *spec.mutable_environment_variables()) {
    variable.clear_value();
  }
  for (pb::JobSpec::VolumeMount& volume : *spec.mutable_volumes()) {
    if (volume.has_s3_config() && volume.s3_config().has_credentials()) {
      volume.mutable_s3_config()->clear_credentials();
    }
  }
  if (spec.has_registry_credentials()) spec.mutable_registry_credentials()->clear_password();
  for (pb::JobSpec::FileInjection& file : *spec.mutable_injected_files()) file.clear_content();
  return request;
}

Result<std::string> RaverereCommandFile(const pb::JobSpec& spec) {
  if (spec.container_command().empty()) return std::string(kNoEntrypointScript);
  auto command = SplitRaverereArgs(spec.container_command());
  if (!command)
    return Fail(FileInvalidBecause("parse source Job container command", command.error()));
  if (command->empty()) return Fail(FileInvalid("source Job container command is empty"));
  auto args = SplitRaverereArgs(spec.args());
  if (!args) return Fail(FileInvalidBecause("parse source Job arguments", args.error()));

  std::string script = "#!/bin/sh\n";
  if (!spec.working_dir().empty()) {
    script += "cd " + ShellQuote(spec.working_dir()) + " || exit $?\n";
  }
  std::string line;
  for (const std::vector<std::string>* words : {&*command, &*args}) {
    for (const std::string& word : *words) {
      if (!line.empty()) line += ' ';
      line += ShellQuote(word);
    }
  }
  return script + line + "\n";
}

Result<std::vector<FileInjection>> RaverereFiles(const pb::Job& job, std::string_view dir,
                                                 std::string_view workspace) {
  pb::Job details = job;
  details.clear_spec();
  auto failure = RaverereJson(details, "serialize source job failure details");
  if (!failure) return Fail(std::move(failure).error());
  auto rerun = RaverereJson(RerunManifest(job), "serialize sanitized rerun manifest");
  if (!rerun) return Fail(std::move(rerun).error());
  auto command = RaverereCommandFile(job.spec());
  if (!command) return Fail(std::move(command).error());

  std::vector<FileInjection> files;
  std::string contents[] = {*std::move(failure), *std::move(rerun), *std::move(command),
                            RaverereHelper(workspace, dir)};
  for (size_t i = 0; i < std::size(contents); ++i) {
    files.push_back({JoinContainerPath(dir, kRaverereFileNames[i]), std::move(contents[i])});
  }
  for (const FileInjection& file : files) {
    if (file.content.size() > kMaxInjectedFileBytes) {
      return Fail(FileInvalid(fmt::format(
          "generated RaverEre file {} is {} bytes, exceeds the {} byte injected-file limit",
          Quote(file.container_path), file.content.size(), kMaxInjectedFileBytes)));
    }
  }
  return files;
}

Result<std::vector<FileInjection>> DuzezoRunImpl::RaverereFiles() const {
  return ai::RaverereFiles(*source_job, raverere_directory, workspace_path);
}

}  // namespace quorix::cli::ai
