// The four generated files: the job's command as a script (its text, its errors, and what
// it runs when sh runs it), the failure details and the rerun manifest (read back with
// python3's JSON reader; no secret value, no stand-in), and the size limit of each file.
#include "cli/commands/ai/common/duzezo/raverere_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/duzezo/testing/failed_job.h"
#include "cli/commands/ai/common/duzezo/testing/shell_run.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ScratchDir;
using testing::ShellResult;
using ::testing::SizeIs;

constexpr char kNoEntrypoint[] =
    "#!/bin/sh\n"
    "printf '%s\\n' 'The source Job did not override its image entrypoint; run the image "
    "default command manually.' >&2\n"
    "exit 2\n";

pb::JobSpec Spec(const std::string& command, const std::string& args,
                 const std::string& working_dir = "") {
  pb::JobSpec spec;
  spec.set_container_command(command);
  spec.set_args(args);
  spec.set_working_dir(working_dir);
  return spec;
}

TEST(RaverereCommandFileTest, Scripts) {
  struct Case {
    pb::JobSpec spec;
    std::string script;
  };
  for (const Case& c : std::vector<Case>{
           {Spec("./train.sh", "--epochs 3 --name 'my run'"),
            "#!/bin/sh\n./train.sh --epochs 3 --name 'my run'\n"},
           {Spec("./train.sh", "", "/app"), "#!/bin/sh\ncd /app || exit $?\n./train.sh\n"},
           {Spec("python -u", "main.py", "/my app"),
            "#!/bin/sh\ncd '/my app' || exit $?\npython -u main.py\n"},
           {Spec("echo", "\"it's\" $HOME ''"), "#!/bin/sh\necho \"it's\" '$HOME' ''\n"},
           // The image's own entrypoint: the arguments alone are no command.
           {Spec("", "--epochs 3", "/app"), kNoEntrypoint},
       }) {
    auto script = RaverereCommandFile(c.spec);
    ASSERT_THAT(script, IsOk()) << c.spec.ShortDebugString();
    EXPECT_EQ(*script, c.script) << c.spec.ShortDebugString();
  }
  EXPECT_EQ(std::string(kNoEntrypoint).size(), 131u);
}

TEST(RaverereCommandFileTest, Refusals) {
  struct Case {
    pb::JobSpec spec;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {Spec("'x", ""), "parse source Job container command: unterminated single quote"},
           {Spec("run\\", ""), "parse source Job container command: unterminated escape"},
           {Spec(" \t ", "x"), "source Job container command is empty"},
           {Spec("''", ""), ""},  // an empty word is a command (that fails when run)
           {Spec("x", "--name \"my run"), "parse source Job arguments: unterminated double quote"},
       }) {
    auto script = RaverereCommandFile(c.spec);
    if (c.error.empty()) {
      EXPECT_THAT(script, IsOk()) << c.spec.ShortDebugString();
      continue;
    }
    ASSERT_THAT(script, IsErrorWithMessage(c.error)) << c.spec.ShortDebugString();
    EXPECT_EQ(errors::ExitCode(script.error()), 3);
  }
}

TEST(RaverereCommandFileTest, ShRunsTheJobsWordsAsTheyWereSplit) {
  ScratchDir dir("command");
  // Each word of the arguments comes back on a line of its own, in brackets.
  const std::string args =
      R"('[%s]\n' plain 'two words' "it's" 'a"b' \$HOME '' don't 'ü ñ' `id` "back\\slash" *)";
  auto script = RaverereCommandFile(Spec("printf", args));
  ASSERT_THAT(script, IsOk());
  dir.Write("original-command.sh", *script, 0444);
  ShellResult r = dir.Run({"sh", dir.Path("original-command.sh")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "[plain]\n[two words]\n[it's]\n[a\"b]\n[$HOME]\n[]\n[don't]\n[ü ñ]\n[`id`]\n"
            "[back\\slash]\n[*]\n");

  // The working directory first; the command's status is the script's.
  dir.Write("app/train.sh", "#!/bin/sh\nprintf '%s|' \"$PWD\" \"$@\"\nexit 3\n", 0755);
  auto train = RaverereCommandFile(Spec("./train.sh", "--name 'my run'", dir.Path("app")));
  ASSERT_THAT(train, IsOk());
  dir.Write("original-command.sh", *train, 0444);
  ShellResult ran = dir.Run({"sh", dir.Path("original-command.sh")}, dir.Path("home"));
  EXPECT_EQ(ran.status, 3) << ran.err;
  EXPECT_EQ(ran.out, dir.Path("app") + "|--name|my run|");

  // A working directory that is not there stops the script before the command.
  auto lost = RaverereCommandFile(Spec("./train.sh", "", dir.Path("gone")));
  ASSERT_THAT(lost, IsOk());
  dir.Write("original-command.sh", *lost, 0444);
  ShellResult stopped = dir.Run({"sh", dir.Path("original-command.sh")});
  EXPECT_NE(stopped.status, 0);
  EXPECT_THAT(stopped.out, IsEmpty());

  // Without a command of the job's own: a message and status 2.
  dir.Write("original-command.sh", kNoEntrypoint, 0444);
  ShellResult none = dir.Run({"sh", dir.Path("original-command.sh")});
  EXPECT_EQ(none.status, 2);
  EXPECT_THAT(none.out, IsEmpty());
  EXPECT_EQ(none.err,
            "The source Job did not override its image entrypoint; run the image default command "
            "manually.\n");
}

// A job that holds every kind of secret value inline.
pb::Job JobWithInlineSecrets() {
  pb::Job job = testing::FailedJob();
  pb::JobSpec& spec = *job.mutable_spec();
  spec.mutable_environment_variables(0)->set_value("plain-s3cr3t");
  spec.mutable_registry_credentials()->set_username("robot");
  spec.mutable_registry_credentials()->set_password("registry-hunter2");
  auto* creds = spec.mutable_volumes(1)->mutable_s3_config()->mutable_credentials();
  creds->set_access_key_id("AKIAINLINE");
  creds->set_secret_access_key("s3-secret-key");
  creds->set_session_token("s3-session");
  spec.mutable_injected_files(0)->set_content("password: file-secret\n");
  return job;
}

TEST(RaverereFilesTest, FourFilesInTheDirectoryInTheirOrder) {
  auto files = RaverereFiles(testing::FailedJob(), "/q/../quorix-raverere-1/", "/workspace");
  ASSERT_THAT(files, IsOk());
  EXPECT_THAT(
      *files,
      ElementsAre(Field(&FileInjection::container_path, "/quorix-raverere-1/failure.json"),
                  Field(&FileInjection::container_path, "/quorix-raverere-1/rerun-job.json"),
                  Field(&FileInjection::container_path, "/quorix-raverere-1/original-command.sh"),
                  Field(&FileInjection::container_path, "/quorix-raverere-1/raverere")));
  EXPECT_EQ((*files)[2].content,
            "#!/bin/sh\ncd /app || exit $?\n./train.sh --epochs 3 --name "
            "'my run'\n");
  EXPECT_THAT((*files)[3].content, HasSubstr("cp /quorix-raverere-1/original-command.sh "
                                             "/workspace/raverere/command.sh || exit $?\n"));
  // Two blanks a level, the schema's field names, no defaults.
  EXPECT_THAT((*files)[0].content,
              HasSubstr("\n  \"metadata\": {\n    \"id\": \"aijob-e00failed\""));
  EXPECT_THAT((*files)[0].content, HasSubstr("\"parent_id\""));
  EXPECT_THAT((*files)[1].content, Not(HasSubstr("\"dry_run\"")));
}

// What python3's JSON reader finds in the two JSON files, written in a scratch directory.
class RaverereJsonFilesTest : public ::testing::Test {
 protected:
  RaverereJsonFilesTest() : dir_("json") {}

  // The output of the python3 `program` given the path of `content` as its argument.
  std::string Python(const std::string& content, const std::string& program) {
    const std::string path = dir_.Write("file.json", content);
    ShellResult r = dir_.Run(
        {"python3", "-c", "import json, sys\nd = json.load(open(sys.argv[1]))\n" + program, path});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  ScratchDir dir_;
};

TEST_F(RaverereJsonFilesTest, FailureDetailsAreTheJobWithoutItsSpecification) {
  auto files = RaverereFiles(JobWithInlineSecrets(), "/quorix-raverere", "/workspace");
  ASSERT_THAT(files, IsOk());
  EXPECT_EQ(Python((*files)[0].content,
                   "print(sorted(d), d['metadata']['id'], d['metadata']['parent_id'], "
                   "d['status']['state'], d['status']['state_details']['message'])"),
            "['metadata', 'status'] aijob-e00failed project-e00dev0001 FAILED container exited "
            "with code 3\n");
}

TEST_F(RaverereJsonFilesTest, RerunManifestLeavesSecretsOutAndKeepsReferences) {
  for (const bool inline_secrets : {false, true}) {
    const pb::Job job = inline_secrets ? JobWithInlineSecrets() : testing::FailedJob();
    auto files = RaverereFiles(job, "/quorix-raverere", "/workspace");
    ASSERT_THAT(files, IsOk());
    const std::string& manifest = (*files)[1].content;
    // No secret value and no stand-in that a rerun would send as one.
    for (const char* secret :
         {"plain-s3cr3t", "registry-hunter2", "AKIAINLINE", "s3-secret-key", "s3-session",
          "file-secret", "lr: 0.1", "**HIDDEN**", "KipISURERU4qKg=="}) {
      EXPECT_THAT(manifest, Not(HasSubstr(secret)));
    }
    EXPECT_EQ(Python(manifest, "print(d['metadata'])"),
              "{'parent_id': 'project-e00dev0001', 'name': 'train-rerun'}\n");
    const std::string spec =
        Python(manifest,
               "s = d['spec']\n"
               "print(s['environment_variables'])\n"
               "print(s['volumes'][1]['s3_config'])\n"
               "print(s['registry_credentials'])\n"
               "print(s['injected_files'])\n"
               "print(s['image'], s['container_command'], s['args'], s['preemptible'], "
               "s['restart_attempts'], s['disk'])");
    EXPECT_EQ(
        spec,
        "[{'name': 'EPOCHS'}, {'name': 'WANDB_KEY', 'keepcask_secret': {'secret_id': "
        "'kcsec-e00wandb', 'version_id': 'kcsecver-e00wandb1'}}]\n"
        "{'endpoint': 'https://storage.example.test', 'region': 'eu-north1'" +
            std::string(inline_secrets ? "}\n"  // the keys left out, and the oneof with them
                                       : ", 'keepcask_secret': {'secret_id': 'kcsec-e00s3', "
                                         "'version_id': 'kcsecver-e00s31'}}\n") +
            std::string(inline_secrets ? "{'username': 'robot', 'keepcask_secret_version': "
                                         "'kcsecver-e00reg1'}\n"
                                       : "{'keepcask_secret_version': 'kcsecver-e00reg1'}\n") +
            "[{'container_path': '/app/config.yaml'}]\n"
            "cr.example.test/team/train:1.2 ./train.sh --epochs 3 --name 'my run' True 2 "
            "{'type': 'NETWORK_SSD_IO_M3', 'size_bytes': '1099511627776'}\n");
  }
  // The job itself is left as it was.
  pb::Job job = JobWithInlineSecrets();
  const pb::Job before = job;
  (void)RerunManifest(job);
  EXPECT_EQ(job.SerializeAsString(), before.SerializeAsString());
}

TEST(RaverereFilesTest, EachFileIsLimitedTo64KiB) {
  // The manifest grows with the SSH keys; it is tuned to the limit exactly, then one over.
  pb::Job job = testing::FailedJob();
  // The job's own files do not count: their contents are left out of the manifest.
  job.mutable_spec()->mutable_injected_files(0)->set_content(std::string(60000, 'x'));
  for (int i = 0; i < 600; ++i) {
    job.mutable_spec()->add_ssh_authorized_keys("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI" +
                                                std::to_string(i) + " user@host");
  }
  auto files = RaverereFiles(job, "/quorix-raverere", "/workspace");
  ASSERT_THAT(files, IsOk());
  const size_t size = (*files)[1].content.size();
  ASSERT_LT(size, kMaxInjectedFileBytes);
  job.mutable_spec()->add_ssh_authorized_keys("");
  auto padded = RaverereFiles(job, "/quorix-raverere", "/workspace");
  ASSERT_THAT(padded, IsOk());
  const size_t per_key = (*padded)[1].content.size() - size;  // an empty key and its separators
  job.mutable_spec()->mutable_ssh_authorized_keys()->RemoveLast();
  job.mutable_spec()->add_ssh_authorized_keys(
      std::string(kMaxInjectedFileBytes - size - per_key, 'k'));
  auto full = RaverereFiles(job, "/quorix-raverere", "/workspace");
  ASSERT_THAT(full, IsOk());
  EXPECT_EQ((*full)[1].content.size(), kMaxInjectedFileBytes);

  job.mutable_spec()->mutable_ssh_authorized_keys()->rbegin()->push_back('k');
  auto over = RaverereFiles(job, "/quorix-raverere", "/workspace");
  ASSERT_THAT(over,
              IsErrorWithMessage("generated RaverEre file \"/quorix-raverere/rerun-job.json\" "
                                 "is 65537 bytes, exceeds the 65536 byte injected-file limit"));
  EXPECT_EQ(errors::ExitCode(over.error()), 3);

  // The other files, each named by its own path.
  struct Case {
    std::function<void(pb::Job&)> grow;
    std::string path;
  };
  for (const Case& c : std::vector<Case>{
           {[](pb::Job& j) {
              j.mutable_status()->mutable_state_details()->set_message(std::string(70000, 'm'));
            },
            "/quorix-raverere/failure.json"},
           // Quoting doubles these words in the script, not in the manifest.
           {[](pb::Job& j) {
              std::string args;
              for (int i = 0; i < 20000; ++i) args += "$ ";
              j.mutable_spec()->set_args(args);
            },
            "/quorix-raverere/original-command.sh"},
       }) {
    pb::Job big = testing::FailedJob();
    c.grow(big);
    auto refused = RaverereFiles(big, "/quorix-raverere", "/workspace");
    ASSERT_FALSE(refused) << c.path;
    EXPECT_THAT(refused.error().Message(),
                HasSubstr("generated RaverEre file \"" + c.path + "\" is "))
        << c.path;
  }
  // The run script is small whatever the paths, so it never reaches the limit.
  auto long_paths =
      RaverereFiles(testing::FailedJob(), "/" + std::string(200, 'd'), "/" + std::string(200, 'w'));
  ASSERT_THAT(long_paths, IsOk());
  EXPECT_THAT((*long_paths)[3].content, SizeIs(::testing::Lt(8192u)));
}

}  // namespace
}  // namespace quorix::cli::ai
