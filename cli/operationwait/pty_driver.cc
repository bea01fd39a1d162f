// A program that waits for an operation of an in-process fake platform on its terminal,
// for the pseudo-terminal tests of the progress display.
//
//   pty_driver progress <polls>    a create whose operation is done after <polls> reads
//   pty_driver tracked             the same with a progress tracker (steps, work counts)
//                                  in the first two reads
//
// It prints "result=ok" or "error=<message>" once the wait has ended, and exits 0 or 1.
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "base/environment.h"
#include "cli/core/run_record.h"
#include "cli/core/run_terminals.h"
#include "cli/operationwait/wait.h"
#include "quorix/iam/v2/project_service.grpc.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/testmain/live_environment.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/conn/dialer.h"
#include "vosdk/operations/operation_service_client.h"

int main(int argc, char** argv) {
  // As the entry does: the driven code reads the live environment.
  quorix::SetProcessEnvironment(quorix::testing::LiveEnvironment());
  using namespace quorix;
  const std::string what = argc > 1 ? argv[1] : "";
  testing::TrustTestCA();
  auto platform = fakeplatform::FakePlatform::Start({});
  if (!platform) return 3;
  platform->SetOperationPolls(what == "progress" && argc > 2 ? std::stoi(argv[2]) : 1);

  auto channel = grpc::CreateChannel(platform->address(), grpc::SslCredentials({}));
  auto projects = ::quorix::iam::v2::ProjectService::NewStub(channel);
  ::quorix::iam::v2::CreateProjectRequest create;
  create.mutable_metadata()->set_parent_id("tenant-e00abc");
  create.mutable_metadata()->set_name("alpha");
  grpc::ClientContext call;
  ::quorix::common::v1::Operation message;
  if (!projects->Create(&call, create, &message).ok()) return 3;

  if (what == "tracked") {
    ::quorix::common::v1::Operation tracked = message;
    auto* t = tracked.mutable_progress_tracker();
    t->set_description("Creating project");
    *t->mutable_started_at() = message.created_at();
    t->mutable_work_done()->set_total_tick_count(10);
    t->mutable_work_done()->set_done_tick_count(4);
    auto* done = t->add_steps();
    done->set_description("Allocating resources");
    *done->mutable_started_at() = message.created_at();
    *done->mutable_finished_at() = message.created_at();
    auto* running = t->add_steps();
    running->set_description("Copying data");
    *running->mutable_started_at() = message.created_at();
    running->mutable_work_done()->set_total_tick_count(5);
    running->mutable_work_done()->set_done_tick_count(2);
    platform->Respond("/quorix.common.v1.OperationService/Get", tracked, 2);
  }

  auto dialer = vosdk::conn::NewDialer({}, vosdk::conn::ProxyRule(Environment()), {});
  auto connection = dialer->Dial({}, platform->address());
  if (!connection) return 3;
  auto op =
      vosdk::operations::New(message, vosdk::operations::NewOperationServiceClient(*connection));
  if (!op) return 3;
  // The run's record, as the entry hands it: whether standard output is a terminal is
  // asked once, of the live streams.
  auto run = std::make_shared<cli::RunRecord>(
      cli::StartingRunRecord(ProcessEnvironment(), cli::AskStandardTerminals()));
  const Status s = cli::operationwait::Wait(
      cli::WithRunRecord(vosdk::conn::CallContext(), run), *op,
      {cli::operationwait::WithWriter(std::cout), cli::operationwait::WithColoring(false)});
  if (s) {
    std::cout << "result=ok" << std::endl;
    return 0;
  }
  std::cout << "error=" << s.error().Message() << std::endl;
  return 1;
}
