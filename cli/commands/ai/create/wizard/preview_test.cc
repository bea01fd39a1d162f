// The preview and the equivalent command line: which values show, which are hidden, the
// order and quoting of the words, and the secrets referred to through the environment.
#include "cli/commands/ai/create/wizard/preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands/ai/create/wizard/testing/wizard_fixture.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A wizard of `kind` with nothing resolved.
InteractiveCreateImpl Wizard(const std::string& kind) {
  InteractiveCreateImpl wizard;
  wizard.kind = kind;
  wizard.run.endpoint = kind == kKindEndpoint;
  return wizard;
}

std::string PreviewCommand(const InteractiveCreateImpl& wizard,
                           EnvValues env_values = EnvValues::kClear) {
  return ResolvedWorkloadCommand("quorix", wizard.run, wizard.IsDuzezo() ? &wizard.duzezo : nullptr,
                                 env_values);
}

TEST(ShellJoinTest, QuotesOnlyWhatTheShellWouldReadOtherwise) {
  struct Case {
    std::string word;
    std::string written;
  };
  for (const Case& c : std::vector<Case>{
           {"8080:80/tcp", "8080:80/tcp"},
           {"A=1", "A=1"},
           {"cr.example/app@sha256:abc", "cr.example/app@sha256:abc"},
           {"python train.py", "'python train.py'"},
           {"it's", "\"it's\""},
           {"it's $HOME", "'it'\"'\"'s $HOME'"},
           {"", "''"},
           {"naïve", "'naïve'"},
       }) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(ShellJoin({{c.word, false}}), c.written);
  }
  EXPECT_EQ(ShellJoin({{"--token", false}, {"\"${X}\"", true}, {"a b", false}}),
            "--token \"${X}\" 'a b'");
}

TEST(EnumValueOrDefaultTest, UnsetShowsTheDefault) {
  RunImpl run(/*endpoint=*/true);
  EXPECT_EQ(EnumValueOrDefault(run.auth, "none"), "none");
  ASSERT_THAT(run.auth.Set("Token"), IsOk());
  EXPECT_EQ(EnumValueOrDefault(run.auth, "none"), "token");
}

TEST(ResolvedCommandTest, WritesEveryGivenValueInItsPlace) {
  InteractiveCreateImpl job = Wizard(kKindJob);
  RunImpl& r = job.run;
  r.parent_id = "project-e00a";
  r.name = "train";
  r.image = "ubuntu:24.04";
  r.container_command = "python";
  r.container_args = "train.py --epochs 3";
  r.working_dir = "/app";
  r.container_port_strings = {"8080", "9000/tcp"};
  r.env_strings = {"A=1", ""};
  r.env_secret_strings = {"KEY=db-secret"};
  r.volume_strings = {"s3://bucket:/data:ro"};
  r.inject_file_strings = {"./c.yaml:/etc/c.yaml"};
  r.shm_size_string = "1Gi";
  r.ssh_key_strings = {"ssh-ed25519 AAAA me"};
  r.registry_username = "bot";
  r.registry_password = "hunter2";
  r.registry_secret = "reg";
  r.platform = "gpu-h100-sxm";
  r.preset = "1gpu-16vcpu-200gb";
  r.disk_size_string = "250Gi";
  r.subnet_id = "vpcsubnet-e00a";
  r.preemptible = true;
  r.follows_spot_price = true;
  r.spot_pricing_policy_id = "pp-1";
  ASSERT_THAT(r.restart_policy.Set("on-failure"), IsOk());
  r.timeout = std::chrono::minutes(90);
  EXPECT_EQ(PreviewCommand(job),
            "quorix ai job create --parent-id project-e00a --name train --image ubuntu:24.04 "
            "--container-command python --args 'train.py --epochs 3' --working-dir /app "
            "--container-port 8080 --container-port 9000/tcp --env A=1 --env '' "
            "--env-secret KEY=db-secret --volume s3://bucket:/data:ro "
            "--inject-file ./c.yaml:/etc/c.yaml --shm-size 1Gi --ssh-key 'ssh-ed25519 AAAA me' "
            "--registry-username bot --registry-password \"${QUORIX_AI_REGISTRY_PASSWORD}\" "
            "--registry-secret reg --platform gpu-h100-sxm --preset 1gpu-16vcpu-200gb "
            "--disk-size 250Gi --subnet-id vpcsubnet-e00a --preemptible --follows-spot-price "
            "--spot-pricing-policy-id pp-1 --restart-policy on-failure --timeout 1h30m0s");
  EXPECT_THAT(PreviewCommand(job), Not(HasSubstr("hunter2")));
}

TEST(ResolvedCommandTest, KindWordsAndTheirOwnFlags) {
  struct Case {
    std::string name;
    std::function<void(InteractiveCreateImpl&)> set;
    std::string command;
  };
  for (const Case& c : std::vector<Case>{
           {"bare job keeps no enum and no zero timeout",
            [](InteractiveCreateImpl& w) {
              w = Wizard(kKindJob);
              w.run.timeout = {};
            },
            "quorix ai job create"},
           {"endpoint that will draw its token",
            [](InteractiveCreateImpl& w) {
              w = Wizard(kKindEndpoint);
              w.run.public_ip = true;
              (void)w.run.auth.Set("token");
            },
            "quorix ai endpoint create --public --auth token"},
           {"endpoint with a token and a token secret",
            [](InteractiveCreateImpl& w) {
              w = Wizard(kKindEndpoint);
              w.run.token = "s3cr3t";
              w.run.token_secret = "tok";
            },
            "quorix ai endpoint create --token \"${QUORIX_AI_AUTH_TOKEN}\" --token-secret tok"},
           {"Duzezo from an image has neither masked word",
            [](InteractiveCreateImpl& w) {
              w = Wizard(kKindDuzezo);
              w.run.image = "jupyter/base";
              w.duzezo.workspace_path = "/workspace";
              w.duzezo.primary_route_port = 8888;
              w.run.public_ip = true;
            },
            "quorix ai duzezo create --image jupyter/base --workspace-path /workspace "
            "--primary-route-port 8888 --public"},
           {"Duzezo from a template hides its inputs and auth token secret",
            [](InteractiveCreateImpl& w) {
              w = Wizard(kKindDuzezo);
              w.duzezo.template_id = "vmapptemplate-g00duzezo-jupyter";
              w.duzezo.input_strings = {"PASSWORD=pw", "USER=me"};
              w.duzezo.auth_token_secret = "my-secret";
            },
            "quorix ai duzezo create --template vmapptemplate-g00duzezo-jupyter --input '***' "
            "--auth-token-secret '***'"},
       }) {
    SCOPED_TRACE(c.name);
    InteractiveCreateImpl wizard;
    c.set(wizard);
    EXPECT_EQ(PreviewCommand(wizard), c.command);
  }
}

TEST(ResolvedCommandTest, MaskedEnvValuesKeepTheirNames) {
  InteractiveCreateImpl job = Wizard(kKindJob);
  job.run.timeout = {};
  job.run.env_strings = {"API_KEY=abc123", "EMPTY=", "BARE"};
  EXPECT_EQ(PreviewCommand(job, EnvValues::kMasked),
            "quorix ai job create --env 'API_KEY=***' --env EMPTY= --env BARE");
  EXPECT_EQ(PreviewCommand(job, EnvValues::kClear),
            "quorix ai job create --env API_KEY=abc123 --env EMPTY= --env BARE");
}

TEST(EnvExportsTest, OneLinePerSecretReferredTo) {
  std::string text;
  InteractiveCreateImpl endpoint = Wizard(kKindEndpoint);
  WriteResolvedCommandEnvExports(text, endpoint.run, "  ");
  EXPECT_THAT(text, IsEmpty());
  endpoint.run.registry_password = "pw";
  endpoint.run.token = "tok";
  WriteResolvedCommandEnvExports(text, endpoint.run, "  ");
  EXPECT_EQ(text, "  export QUORIX_AI_REGISTRY_PASSWORD=...\n  export QUORIX_AI_AUTH_TOKEN=...\n");
  // A job's token is never sent, so never exported.
  text.clear();
  InteractiveCreateImpl job = Wizard(kKindJob);
  job.run.token = "tok";
  WriteResolvedCommandEnvExports(text, job.run, "");
  EXPECT_THAT(text, IsEmpty());
}

TEST(PreviewTextTest, AJobInFull) {
  InteractiveCreateImpl job = Wizard(kKindJob);
  job.run.parent_id = "project-e00a";
  job.run.image = "ubuntu:24.04";
  job.run.disk_size_string = "250Gi";
  job.run.env_strings = {"A=1", "B=2"};
  job.run.env_secret_strings = {"K=sec", "L=sec2"};
  job.run.registry_username = "bot";
  job.run.registry_password = "pw";
  job.run.volume_strings = {"s3://b:/data"};
  job.run.spot_pricing_policy_id = "pp-1";
  EXPECT_EQ(PreviewText(job),
            "\nVereziredu ZI workload preview:\n\n"
            "  Type:       job\n"
            "  Project:    project-e00a\n"
            "  Subnet:     <auto>\n"
            "  Name:       <auto>\n"
            "  Image:      ubuntu:24.04\n"
            "  Platform:   <auto>\n"
            "  Preset:     <auto>\n"
            "  Disk size:  250Gi\n"
            "  Timeout:    24h0m0s\n"
            "  Restart:    never\n"
            "  Pricing policy: pp-1\n"
            "  Env:        2 inline\n"
            "  Env secrets:\n    - K=sec\n    - L=sec2\n"
            "  Registry:   inline credentials\n"
            "  Token:      <not applicable>\n"
            "  Volumes:   \n    - s3://b:/data\n"
            "  Files:      <none>\n"
            "\nResolved command:\n\n"
            "  export QUORIX_AI_REGISTRY_PASSWORD=...\n"
            "  quorix ai job create --parent-id project-e00a --image ubuntu:24.04 --env A=1 "
            "--env B=2 --env-secret K=sec --env-secret L=sec2 --volume s3://b:/data "
            "--registry-username bot --registry-password \"${QUORIX_AI_REGISTRY_PASSWORD}\" "
            "--disk-size 250Gi --spot-pricing-policy-id pp-1 --timeout 24h0m0s\n");
}

TEST(PreviewTextTest, KindLinesAndHiddenValues) {
  struct Case {
    std::string name;
    std::function<void(InteractiveCreateImpl&)> set;
    std::vector<std::string> lines;   // each present
    std::vector<std::string> absent;  // none present
  };
  for (const Case& c : std::vector<Case>{
           {"endpoint with a generated token to come",
            [](InteractiveCreateImpl& w) {
              w = Wizard(kKindEndpoint);
              (void)w.run.auth.Set("token");
            },
            {"  Public IP:  false\n", "  Auth:       token\n",
             "  Token:      will be generated on create\n", "  Registry:   <none>\n",
             "  Env:        <none>\n", "  Env secrets: <none>\n"},
            {"Timeout:", "Template:", "export "}},
           {"endpoint with an inline token",
            [](InteractiveCreateImpl& w) {
              w = Wizard(kKindEndpoint);
              (void)w.run.auth.Set("token");
              w.run.token = "tok-value";
            },
            {"  Token:      inline token\n", "  export QUORIX_AI_AUTH_TOKEN=...\n",
             "--token \"${QUORIX_AI_AUTH_TOKEN}\""},
            {"tok-value"}},
           {"endpoint with selectors shows them",
            [](InteractiveCreateImpl& w) {
              w = Wizard(kKindEndpoint);
              w.run.token = "tok-value";
              w.run.token_secret = "auth-sel";
              w.run.registry_secret = "reg-sel";
              w.run.registry_password = "pw-value";
            },
            {"  Token:      KeepCask selector auth-sel\n",
             "  Registry:   KeepCask selector reg-sel\n", "  Auth:       none\n"},
            {"tok-value", "pw-value"}},
           {"Duzezo from an image",
            [](InteractiveCreateImpl& w) {
              w = Wizard(kKindDuzezo);
              w.run.image = "jupyter/base";
              w.duzezo.primary_route_port = 8888;
            },
            {"  Template:   <auto>\n", "  Inputs:    ***\n", "  Workspace:  <auto>\n",
             "  Route port: 8888\n", "  Public IP:  false\n", "  Auth secret: ***\n",
             "  Token:      <not applicable>\n"},
            {"--input", "--auth-token-secret", "Timeout:", "Auth: "}},
           {"Duzezo from a template with inputs",
            [](InteractiveCreateImpl& w) {
              w = Wizard(kKindDuzezo);
              w.duzezo.template_id = "jupyter";
              w.duzezo.input_strings = {"PASSWORD=letmein"};
              w.duzezo.auth_token_secret = "tok-sel";
              w.run.inject_file_strings = {"a:/a", "b:/b"};
            },
            {"  Template:   jupyter\n", "  Inputs:    ***\n", "  Auth secret: ***\n",
             "  Files:     \n    - a:/a\n    - b:/b\n"},
            {"letmein", "tok-sel", "Route port:"}},
       }) {
    SCOPED_TRACE(c.name);
    InteractiveCreateImpl wizard;
    c.set(wizard);
    const std::string text = PreviewText(wizard);
    for (const std::string& line : c.lines) EXPECT_THAT(text, HasSubstr(line));
    for (const std::string& word : c.absent) EXPECT_THAT(text, Not(HasSubstr(word)));
  }
}

TEST(PrintPreviewTest, OffATerminalEnvValuesAreMaskedAndTheUserIsTold) {
  std::ostringstream out, err;
  InteractiveCreateImpl job = Wizard(kKindJob);
  job.deps.io.out = &out;
  job.deps.io.err = &err;
  job.run.env_strings = {"API_KEY=abc123"};

  job.interactive = true;
  PrintPreview(job);
  EXPECT_THAT(out.str(), HasSubstr("--env API_KEY=abc123"));
  EXPECT_THAT(out.str(), ::testing::EndsWith("24h0m0s\n\n"));
  EXPECT_THAT(err.str(), IsEmpty());

  out.str("");
  job.interactive = false;
  PrintPreview(job);
  EXPECT_THAT(out.str(), HasSubstr("--env 'API_KEY=***'"));
  EXPECT_THAT(out.str(), Not(HasSubstr("abc123")));
  EXPECT_THAT(err.str(), HasSubstr("--env are shown as *** because the output is not a terminal"));

  // Nothing to mask, nothing to say.
  err.str("");
  job.run.env_strings = {"EMPTY="};
  PrintPreview(job);
  EXPECT_THAT(err.str(), IsEmpty());
}

// A value holding a terminal's controls (an image a server listed) shows them as text on
// a terminal; off one the preview is written as it is.
TEST(PrintPreviewTest, OnATerminalTheValuesShowTheirControlsAsText) {
  std::ostringstream out, err;
  InteractiveCreateImpl job = Wizard(kKindJob);
  job.deps.io.out = &out;
  job.deps.io.err = &err;
  job.run.image = "img\x1b]0;pwned\a\u202e";
  job.interactive = true;
  PrintPreview(job);
  EXPECT_THAT(out.str(), HasSubstr("  Image:      img\\x1b]0;pwned\\a\\u202e\n"));
  EXPECT_THAT(out.str(), Not(HasSubstr("\x1b")));
  out.str("");
  job.interactive = false;
  PrintPreview(job);
  EXPECT_THAT(out.str(), HasSubstr("  Image:      img\x1b]0;pwned\a\u202e\n"));
}

}  // namespace
}  // namespace quorix::cli::ai
