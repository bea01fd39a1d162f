// Runs "quorix ambrel ..." on the terminal it was started on, for the pseudo-terminal
// tests: argv[1] is the assistant's base URL, argv[2] the CA file that signed its
// certificate, the rest the command line. Sign-in goes to a fake platform of its own.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/environment.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/testing/run_context.h"
#include "cli/commands/ambrel/ambrel_command.h"
#include "cli/core/execute.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/core/run_terminals.h"
#include "cli/core/testing/execute_line.h"
#include "cli/runtime/http/transport.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/testmain/live_environment.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/config/reader/testing/fake_config_reader.h"
#include "vosdk/sdk.h"

int main(int argc, char** argv) {
  // As the entry does: the driven code reads the live environment.
  quorix::SetProcessEnvironment(quorix::testing::LiveEnvironment());
  using namespace quorix;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s BASE_URL CA_FILE ARGS...\n", argv[0]);
    return 2;
  }
  quorix::testing::TrustTestCA();
  auto platform = fakeplatform::FakePlatform::Start({});
  if (!platform) return 3;
  auto sdk = fakeplatform::NewPlatformSDK(*platform, {"tok-1"});
  if (!sdk) return 4;
  auto reader = std::make_shared<vosdk::config::reader::FakeConfigReader>();
  reader->parent_id = "project-e00own";
  auto deps = std::make_shared<cli::Deps>();
  deps->sdk = *sdk;
  deps->sdk_config = reader;

  cli::ambrel::Connection connection;
  connection.base_url = argv[1];
  connection.transport = cli::http::NewTransport(cli::http::ProxyRule(quorix::ProcessEnvironment()),
                                                 vosdk::http::WebServiceOptions(argv[2]));
  cli::Command root("quorix");
  root.AddCommand(cli::ambrel::NewAmbrelCommandForTesting(connection));
  root.SetSilenceUsage(true);
  // As the entry does: the run's record, its styling made once of the environment and the
  // standard streams, handed to the run's dependencies, and the run's call context.
  auto run = std::make_shared<cli::RunRecord>(
      cli::StartingRunRecord(ProcessEnvironment(), cli::AskStandardTerminals()));
  const cli::Context ctx = cli::testing_deps::RunContext(cli::WithRunRecord(
      cli::WithEnvironment(cli::WithDeps(cli::Context(), deps), ProcessEnvironment()), run));
  deps->styling = run->styling;
  root.SetArgs(std::vector<std::string>(argv + 3, argv + argc));
  Status s = ExecuteContext(root, ctx);
  std::cout.flush();
  if (!s) {
    std::fprintf(stderr, "Error: %s\n", s.error().Message().c_str());
    return 1;
  }
  return 0;
}
