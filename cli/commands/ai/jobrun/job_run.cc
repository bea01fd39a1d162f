#include "cli/commands/ai/jobrun/job_run.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/quote.h"
#include "base/text.h"
#include "cli/aiassistant/assistant_config.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/common/quote_for_server_split.h"
#include "cli/commands/ai/common/workload/api_calls.h"
#include "cli/commands/ai/common/workload/create_deps.h"
#include "cli/commands/ai/common/workload/follow_create.h"
#include "cli/commands/ai/display/human_bytes.h"
#include "cli/commands/ai/jobrun/follow.h"
#include "cli/commands/ai/jobrun/ignore.h"
#include "cli/commands/ai/jobrun/job_run_interrupt_cleanup.h"
#include "cli/commands/ai/jobrun/output_bucket.h"
#include "cli/commands/ai/jobrun/run_config.h"
#include "cli/commands/common/msp/logs_impl.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

namespace fs = std::filesystem;

std::string SysError(const std::error_code& ec) { return ec.message(); }

// `script` made absolute against `working_dir` (empty for the process's) and cleaned.
Result<fs::path> AbsoluteScript(const std::string& script, const std::string& working_dir) {
  if (!working_dir.empty() && fs::path(script).is_relative()) {
    return (fs::path(working_dir) / script).lexically_normal();
  }
  std::error_code ec;
  fs::path absolute = fs::absolute(script, ec);
  if (ec) return Fail(InvalidArgument(fmt::format("resolve {}: {}", script, SysError(ec))));
  return absolute.lexically_normal();
}

// The package's temporary files go on every way out of the run, also when a signal ends the
// process (see InterruptCleanup); the files are removed before the guard goes.
struct PackageScope {
  RunPackage package;
  InterruptCleanup on_interrupt;
  ~PackageScope() { package.Cleanup(); }
};

bool MachineFormat(const io::OutputFormat& format) {
  const std::string& kind = format.Kind();
  return kind == io::kFormatJSON || kind == io::kFormatYAML || kind == io::kFormatJSONPath;
}

void PrintWarnings(std::ostream& err, const RunPackage& package) {
  for (const std::string& warning : package.warnings) {
    err << kJobRunPrefix << " warning: " << EscapeControlsInLine(warning) << "\n";
  }
}

// Whether an element of the "/"-separated path `rel` begins with ".".
bool IsHiddenPath(std::string_view rel) {
  for (size_t at = 0; at <= rel.size();) {
    if (at < rel.size() && rel[at] == '.') return true;
    const size_t slash = rel.find('/', at);
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  return false;
}

std::string ArtifactsLine(const RunOutputMount& mount) {
  return fmt::format("{} artifacts: {} mounted at {} ({})\n", kJobRunPrefix, mount.display,
                     kRunOutputMountPath, kRunOutputEnv);
}

}  // namespace

std::string JobRunBanner() {
  std::string rule;
  for (int i = 0; i < 77; ++i) rule += "\u2501";
  return rule + "\n" +
         "  \u26a0  BETA \u2014 quorix ai job run\n"
         "\n"
         "  Runs one local Python entry script as a one-off Job on a fresh VM,\n"
         "  streams its logs, and follows it to completion. Not for long-running serving.\n"
         "\n"
         "  Limits (beta):\n"
         "    \u2022 ships the script's directory, gzip-packed to \u226464 KiB \u2014 deps go via\n"
         "      requirements.txt / --image, not as files (.venv etc. are ignored)\n"
         "    \u2022 each run provisions a fresh VM; startup/teardown are part of the cost\n"
         "    \u2022 the script's numeric exit code is not propagated yet\n"
         "\n"
         "  Details, flags & exit codes:  quorix ai job run --help\n" +
         rule + "\n";
}

std::string JobRunLongHelp() {
  return fmt::format(
      "Packages a local Python script and runs it on a freshly provisioned VM as a one-off Job "
      "(BETA), streaming the container logs to stdout and following the job to completion.\n"
      "\n"
      "Inputs:\n"
      "  <file.py> is the entry script; it can also be set as 'entry' in quorix.yaml. Its whole\n"
      "  directory is packaged and shipped, so imports of sibling modules work. The directory\n"
      "  is gzip-packed and must fit {limit} compressed. A built-in ignore set (virtualenvs,\n"
      "  Python caches, VCS metadata, *.pyc, .DS_Store and more) and an optional .quorixignore\n"
      "  (a subset of the .gitignore syntax) are excluded; preview the package with\n"
      "  --show-context. Dependencies go through a requirements.txt shipped in the directory\n"
      "  (pip-installed before the script) or a prebuilt --image, not as files; do not ship a\n"
      "  virtualenv, its binaries will not run on the VM. Everything after '--' is passed to\n"
      "  the script unchanged as sys.argv, e.g. 'run main.py -- --epochs 10'.\n"
      "\n"
      "Behavior for automation:\n"
      "  In the foreground, stdout carries only the job's container logs; the Job ID, progress,\n"
      "  artifact hints and the BETA banner go to stderr. With --detach, an explicit --format\n"
      "  json or yaml returns the full Operation on stdout: its id identifies the operation and\n"
      "  resource_id the Job (--format 'jsonpath={{.resource_id}}' extracts the Job ID); without\n"
      "  these formats stdout is empty. The command blocks until the job reaches a terminal\n"
      "  state and exits with a code derived from it; --detach submits and returns at once.\n"
      "  Ctrl+C (SIGINT) stops following only: the job keeps running.\n"
      "\n"
      "Exit codes:\n"
      "  0  job COMPLETED, or detached submission accepted\n"
      "  1  job FAILED, or another error\n"
      "  2  bad CLI input (for example a flag that does not exist)\n"
      "  3  invalid argument (wrong number of arguments, script missing, over the size limit)\n"
      "  5  job ERROR (infrastructure), or an internal CLI error\n"
      "  6  job CANCELLED, or interrupted with Ctrl+C\n"
      "  The script's numeric exit code is not propagated yet: a non-zero exit of the script\n"
      "  surfaces as job FAILED and CLI exit 1.\n"
      "\n"
      "Config file:\n"
      "  ./quorix.yaml is read by default when it exists; --run-config points to another file\n"
      "  (distinct from the global --config, which selects the CLI profile). CLI flags override\n"
      "  values from YAML. --init creates a starter quorix.yaml and .quorixignore without\n"
      "  submitting; select the hardware in it before running.\n"
      "\n"
      "Artifacts:\n"
      "  By default the command creates or reuses a managed project bucket, mounts it at\n"
      "  {mount} with source path runs/{{job-name}}/ and exposes it to the script as\n"
      "  {env}. --output BUCKET_ID_OR_S3_URI chooses a bucket; --no-output disables\n"
      "  artifact storage.\n"
      "\n"
      "Setup:\n"
      "  Create a profile with 'quorix profile create'. Platform and preset have no defaults:\n"
      "  set them through flags or quorix.yaml. List the project's Compute platforms and\n"
      "  presets with `quorix compute platform list --parent-id PROJECT_ID --all --format yaml`\n"
      "  and choose hardware supported by Zevizuviru in the project. The project defaults from\n"
      "  the active profile; without --subnet-id the backend uses the project's default subnet\n"
      "  in the workload region. The backend provisions the runtime identity. Image, disk and\n"
      "  timeout have defaults (see the flags).\n"
      "\n"
      "BETA: jobs only (no serving or endpoints), no SSH, and a script directory of at most\n"
      "{limit} gzip.",
      fmt::arg("limit", HumanBytes(kPackageCompressedLimit)),
      fmt::arg("mount", kRunOutputMountPath), fmt::arg("env", kRunOutputEnv));
}

std::string JobRunExamples() {
  return "\n```\n"
         "# Run main.py on CPU; replace PLATFORM_NAME and PRESET_NAME with CPU hardware selected "
         "for the project\n"
         "$ {{ .CLIName }} ai job run main.py --platform PLATFORM_NAME --preset PRESET_NAME\n"
         "\n"
         "# The same, passing --epochs 10 to the script as sys.argv\n"
         "$ {{ .CLIName }} ai job run main.py --platform PLATFORM_NAME --preset PRESET_NAME -- "
         "--epochs 10\n"
         "\n"
         "# On a GPU: pass a CUDA/ML image from a public GPU registry explicitly\n"
         "$ {{ .CLIName }} ai job run train.py --platform gpu-h100-sxm --preset "
         "1gpu-16vcpu-200gb --image REGISTRY/CUDA_ML_IMAGE:TAG\n"
         "\n"
         "# With platform and preset in ./quorix.yaml, submit without following\n"
         "$ {{ .CLIName }} ai job run main.py --detach\n"
         "\n"
         "# Submit and return the Operation as JSON\n"
         "$ {{ .CLIName }} ai job run main.py --detach --format json\n"
         "```\n";
}

// The listings name the user's files, whose names may hold any byte but "/" and NUL: each
// path stays on its line and shows a terminal's controls as text (a cloned repository can
// name a file "evil\x1b]0;T\a.py").
void PrintContextSummary(std::ostream& out, std::string_view root, const RunPackage& package) {
  out << fmt::format("{} packed {} files, {} (gzip) from {}\n", kJobRunPrefix, package.files.size(),
                     HumanBytes(package.compressed_bytes), EscapeControlsInLine(root));
}

void PrintContext(std::ostream& out, std::string_view root, const RunPackage& package) {
  out << fmt::format("{} would package from {}:\n", kJobRunPrefix, EscapeControlsInLine(root));
  for (const PackedFile& file : package.files) {
    out << fmt::format("  {:>10}  {}\n", HumanBytes(file.size), EscapeControlsInLine(file.rel));
  }
  out << fmt::format("{} {} files, {} gzip (limit {})\n", kJobRunPrefix, package.files.size(),
                     HumanBytes(package.compressed_bytes), HumanBytes(kPackageCompressedLimit));
  // Hidden files are shipped too, and are easy to overlook (a .env with credentials).
  std::vector<std::string> hidden;
  for (const PackedFile& file : package.files) {
    if (IsHiddenPath(file.rel)) hidden.push_back(EscapeControlsInLine(file.rel));
  }
  if (!hidden.empty()) {
    out << fmt::format("{} dot-files included (exclude them in {}): {}\n", kJobRunPrefix,
                       kIgnoreFileName, fmt::join(hidden, ", "));
  }
}

std::string DefaultJobRunName(std::string_view script) {
  std::string base = fs::path(script).filename().string();
  if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  return kJobRunNamePrefix + base;
}

Status RunJobRun(const JobRunOptions& options, const JobRunDeps& deps) {
  std::ostream& err = *deps.create.io.err;
  std::ostream& out = *deps.create.io.out;
  const JobRunWorkspace& workspace = deps.workspace;
  RunImpl run = options.run;
  std::string output = options.output;

  // 1-2. The script and its arguments, split at "--".
  const std::vector<std::string>& before = options.scripts;
  const std::vector<std::string>& script_args = options.script_args;
  if (before.size() > 1) {
    return Fail(InvalidArgument(
        fmt::format("expected at most one script file before `--`, got {}", before.size())));
  }

  // 3. --init: the starter files, nothing else.
  if (options.init) {
    if (!before.empty() || !script_args.empty()) {
      return Fail(InvalidArgument(
          "--init creates config files and does not accept a script or script arguments"));
    }
    auto created = InitRunProjectFiles(options.run_config, workspace.working_dir);
    if (!created) return Fail(std::move(created).error());
    for (const std::string& path : *created) err << kJobRunPrefix << " created " << path << "\n";
    return Ok();
  }

  // 4.
  err << JobRunBanner() << std::flush;

  // 5-6. The run configuration, under the flags given.
  std::optional<RunConfigSpec> spec;
  if (!options.run_config.empty()) {
    auto loaded = LoadRunConfig(options.run_config, workspace.working_dir);
    if (!loaded) return Fail(std::move(loaded).error());
    spec = *std::move(loaded);
  } else {
    auto found = DefaultRunConfigPath(workspace.working_dir);
    if (!found) {
      return Fail(errors::NewInvalidArgumentError(
          Error::Wrap("find default config", std::move(found).error())));
    }
    if (*found) {
      auto loaded = LoadRunConfig(**found, workspace.working_dir);
      if (!loaded) return Fail(std::move(loaded).error());
      spec = *std::move(loaded);
    }
  }
  std::string script = before.empty() ? "" : before[0];
  const bool script_from_config = script.empty() && spec && !spec->entry.empty();
  if (Status s = ApplyRunConfig(options.given, spec ? &*spec : nullptr, run, &output, &script,
                                workspace.env);
      !s) {
    return s;
  }

  // 7.
  if (run.timeout < kJobRunMinTimeout || run.timeout > kJobRunMaxTimeout) {
    return Fail(InvalidArgument(
        fmt::format("timeout must be between {} and {}, got {}", FormatDuration(kJobRunMinTimeout),
                    FormatDuration(kJobRunMaxTimeout), FormatDuration(run.timeout))));
  }

  // 8-11. The script: a file that exists.
  if (script.empty()) {
    return Fail(InvalidArgument(
        fmt::format("script file is required; pass <file.py>, set entry in {}, or create a "
                    "template with --init",
                    kRunConfigFileName)));
  }
  const fs::path config_dir = spec ? fs::path(spec->path).parent_path() : fs::path();
  if (script_from_config && !script.starts_with("/")) script = (config_dir / script).string();
  auto resolved_script = AbsoluteScript(script, workspace.working_dir);
  if (!resolved_script) return Fail(std::move(resolved_script).error());
  const fs::path absolute = *std::move(resolved_script);
  struct stat st {};
  if (::stat(absolute.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    return Fail(InvalidArgument("not a file: " + EscapeUnprintable(script)));
  }

  // 12. The packaged root and the entry below it.
  fs::path root;
  std::string entry;
  if (script_from_config) {
    root = config_dir.lexically_normal();
    const fs::path rel = absolute.lexically_relative(root);
    if (rel.empty()) {
      return Fail(
          InvalidArgument(fmt::format("resolve entry {} relative to {}: {}", absolute.string(),
                                      root.string(), "cannot make the path relative")));
    }
    entry = rel.generic_string();
  } else {
    root = absolute.parent_path();
    entry = absolute.filename().string();
  }

  // 13-14. The package; its files go with the run.
  PackageScope scope;
  if (Status s =
          PackageScript(root.string(), entry, &scope.package,
                        PackageSettings{.temp_dir = workspace.temp_dir, .env = workspace.env});
      !s) {
    PrintWarnings(err, scope.package);
    const bool over_limit = s.error().Is<errors::InvalidArgumentError>() &&
                            scope.package.compressed_bytes > kPackageCompressedLimit;
    if (options.show_context && over_limit) {
      PrintContext(err, root.string(), scope.package);
      return Ok();
    }
    return s;
  }
  scope.on_interrupt.Arm();
  PrintWarnings(err, scope.package);
  if (options.show_context) {
    PrintContext(err, root.string(), scope.package);
    return Ok();
  }

  // 15-16.
  PrintContextSummary(err, root.string(), scope.package);
  run.inject_file_strings = scope.package.injects;
  run.container_command = scope.package.container_command;
  run.container_args = scope.package.entry;
  for (const std::string& arg : script_args) run.container_args += " " + QuoteForServerSplit(arg);

  // 17-18. Hardware is required; the rest has defaults.
  if (run.platform.empty()) {
    return Fail(InvalidArgument(fmt::format(
        "platform is required; pass --platform or set platform: in {}", kRunConfigFileName)));
  }
  if (run.preset.empty()) {
    return Fail(InvalidArgument(
        fmt::format("preset is required; pass --preset or set preset: in {}", kRunConfigFileName)));
  }
  if (run.image.empty()) run.image = kJobRunDefaultImage;
  if (run.disk_size_string.empty()) run.disk_size_string = kJobRunDefaultDiskSize;
  if (run.name.empty()) run.name = DefaultJobRunName(absolute.string());

  // 19.
  const bool validate_only = run.dry_run || deps.assistant_validate_only;

  if (options.no_output && options.given.contains("output")) {
    return Fail(InvalidArgument("use either --output or --no-output, not both"));
  }
  const CreateDeps& create = deps.create;

  // 20. The output bucket, unless --no-output.
  std::optional<RunOutputMount> mount;
  if (!options.no_output) {
    auto resolved = ResolveRunOutput(create, run, output, !validate_only);
    if (!resolved) return Fail(std::move(resolved).error());
    mount = *std::move(resolved);
    run.env_strings = AppendEnvIfMissing(std::move(run.env_strings), RunOutputEnvEntry());
    if (RunOutputNeedsVolumeParsing(&*mount)) {
      run.volume_strings.push_back(RunOutputVolumeString(*mount));
    }
  }

  // 21-22. The shared resolution, then the bucket's mount.
  if (Status s = run.Init(create, /*generate_token=*/true); !s) {
    return DecorateRunInitError(std::move(s));
  }
  if (mount && !RunOutputNeedsVolumeParsing(&*mount))
    run.volumes.push_back(RunOutputVolume(*mount));

  // 23.
  if (validate_only) {
    auto checked = run.Create(create, /*dry_run=*/true);
    if (!checked) return Fail(std::move(checked).error());
    out << "Job validation succeeded; no resource was created.\n";
    return Ok();
  }

  // 24-26.
  auto submitted = SubmitJob(create, run);
  if (!submitted) return Fail(std::move(submitted).error());
  if (!options.detach) {
    auto follow = deps.follow(create, run);
    Status result = follow ? WaitForJob(*follow, submitted->id) : Status(Fail(follow.error()));
    if (mount) err << ArtifactsLine(*mount);
    return result;
  }
  err << fmt::format("{} detached; follow: quorix ai job logs {} --follow\n", kJobRunPrefix,
                     submitted->id.Serialize());
  if (mount) err << ArtifactsLine(*mount);
  if (create.format != nullptr && MachineFormat(*create.format)) {
    return PrintSubmissionResult(out, *submitted->operation, *create.format);
  }
  return Ok();
}

void AddJobRunFlags(flags::FlagSet& fs, JobRunOptions& options) {
  RunImpl& run = options.run;
  fs.StringVar(&options.run_config, "run-config", "",
               "Path to a YAML run config file (default: ./quorix.yaml when it exists). CLI "
               "flags override YAML. Distinct from the global --config, which selects the CLI "
               "profile.");
  fs.BoolVar(&options.init, "init", false,
             "Create starter quorix.yaml and .quorixignore files, then exit without submitting "
             "a job.");
  fs.StringVar(&run.platform, "platform", "",
               "Compute platform name for your project. Required; set --platform or platform: "
               "in quorix.yaml.");
  fs.StringVar(&run.preset, "preset", "",
               "Resource preset name for the selected platform. Required; set --preset or "
               "preset: in quorix.yaml.");
  fs.StringVar(&run.image, "image", "",
               fmt::format("Container image to run the script in (default {}; pass a CUDA/ML "
                           "image for gpu- platforms).",
                           kJobRunDefaultImage));
  fs.StringVar(&run.disk_size_string, "disk-size", "",
               fmt::format("Instance disk size, e.g. 250Gi (default {}).", kJobRunDefaultDiskSize));
  fs.DurationVar(&run.timeout, "timeout", kJobRunMinTimeout,
                 "Wall-clock cap for the job; the job is stopped past it (min 1h, max 168h).");
  fs.StringArrayVar(&run.env_strings, "env", {},
                    "Set an environment variable, as KEY=VALUE. Repeatable.");
  fs.StringArrayVar(&run.env_secret_strings, "env-secret", {},
                    "Set an environment variable from a KeepCask secret, as "
                    "KEY=secret-id/key. Repeatable.");
  fs.StringArrayVar(&run.volume_strings, "volume", {},
                    "Mount a volume, as RESOURCE_ID:MOUNT_PATH[:ro|rw], e.g. "
                    "storagebucket-...:/outputs:rw. Repeatable.");
  fs.StringVar(&options.output, "output", "auto",
               fmt::format("Output bucket to mount at {} and expose as {}. Use 'auto' to "
                           "create/reuse the managed project bucket, or pass a storage bucket "
                           "ID/name or s3://bucket URI.",
                           kRunOutputMountPath, kRunOutputEnv));
  fs.BoolVar(&options.no_output, "no-output", false,
             fmt::format("Do not mount an output bucket or set {}.", kRunOutputEnv));
  fs.StringVar(&run.parent_id, "parent-id", "",
               "Project ID to create the job in (default: the active profile's project).");
  fs.StringVar(&run.subnet_id, "subnet-id", "",
               "Subnet ID (default: the project's default subnet in the workload region).");
  fs.StringVar(&run.name, "name", "", "Job name (default: 'run-' plus the script's base name).");
  fs.BoolVar(&options.detach, "detach", false,
             "Submit the job and exit immediately without streaming logs or waiting for "
             "completion.");
  fs.BoolVar(&options.show_context, "show-context", false,
             "Dry run: print the files that would be packaged (and the compressed size) and "
             "exit, without submitting.");
  fs.BoolVar(&run.dry_run, "dry-run", false,
             "Validate the job request without creating or running a job.");
}

void FinishJobRunOptions(const flags::FlagSet& fs, Args args, JobRunOptions& options) {
  options.given.clear();
  fs.Visit([&options](const flags::Flag& flag) { options.given.emplace(flag.Name()); });
  const int dash = fs.ArgsLenAtDash();
  const size_t own = dash < 0 ? args.size() : std::min(args.size(), static_cast<size_t>(dash));
  options.scripts.assign(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(own));
  options.script_args.assign(args.begin() + static_cast<std::ptrdiff_t>(own), args.end());
}

Result<JobRunOptions> ParseJobRunOptions(std::span<const std::string> argv) {
  // The flags are bound to the options where they stay; the result is a copy.
  auto options = std::make_unique<JobRunOptions>();
  flags::FlagSet fs("run");
  AddJobRunFlags(fs, *options);
  if (Status s = fs.Parse(argv); !s) return Fail(std::move(s).error());
  FinishJobRunOptions(fs, fs.Args(), *options);
  return *options;
}

std::unique_ptr<Command> RunCmd() {
  auto options = std::make_shared<JobRunOptions>();
  auto cmd = std::make_unique<Command>("run [file.py] [-- args...]");
  cmd->SetAnnotation(
      kApiCalls, WorkloadCreateCalls("quorix.ai.v1.JobService quorix.storage.v1.BucketService"));
  cmd->SetShort("Run a local Python script on a Quorix VM as a one-off Job (BETA).");
  cmd->SetLong(JobRunLongHelp());
  cmd->SetExample(Text(JobRunExamples()));
  cmd->SetArgsValidator(ArbitraryArgs);
  cmd->AddFlagsBuilder([options](Command& c) { AddJobRunFlags(c.Flags(), *options); });
  cmd->SetRun(RunWithDeps([options](CommandRun& c, Args args, const Deps& deps) -> Status {
    FinishJobRunOptions(c.RunFlags(), args, *options);
    std::optional<aiassistant::AssistantConfig> assistant = aiassistant::ReadAssistantEnv(deps.env);
    JobRunDeps run_deps;
    run_deps.create = CreateDepsOf(c, deps);
    run_deps.workspace.env = run_deps.create.io.env;
    run_deps.assistant_validate_only = assistant && assistant->validate_only;
    const Context command_ctx = c.GetContext();
    run_deps.follow = [&deps, command_ctx](const CreateDeps& create, const RunImpl& run) {
      return ProgramFollowDeps(msp::LogReadDepsOf(deps, RunCallContext(command_ctx)), create, run);
    };
    return RunJobRun(*options, run_deps);
  }));
  return cmd;
}

}  // namespace quorix::cli::ai
