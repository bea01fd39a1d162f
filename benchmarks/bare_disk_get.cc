// quorix-bare-disk-get: the smallest client of the generated stub that makes the call
// `quorix compute disk get ID` makes, for comparing the whole processes. It is built from
// the generated code of only the files its call needs (benchmarks/CMakeLists.txt), as a
// client of this one service would be.
//
//   quorix-bare-disk-get ADDRESS ID
//
// One TLS channel to ADDRESS (the roots from GRPC_DEFAULT_SSL_ROOTS_FILE_PATH, as gRPC
// reads them), the token of QUORIX_IAM_TOKEN as the bearer token, one Get, the disk printed
// as protobuf text. Nothing else: no configuration, no retries, no logging.
#include <grpcpp/grpcpp.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "quorix/compute/v1/disk_service.grpc.pb.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorix-bare-disk-get ADDRESS ID\n");
    return 2;
  }
  const char* token = std::getenv("QUORIX_IAM_TOKEN");
  auto channel = grpc::CreateChannel(argv[1], grpc::SslCredentials({}));
  auto stub = quorix::compute::v1::DiskService::NewStub(channel);
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
  if (token != nullptr && *token != '\0') {
    ctx.AddMetadata("authorization", std::string("Bearer ") + token);
  }
  quorix::compute::v1::GetDiskRequest request;
  request.set_id(argv[2]);
  quorix::compute::v1::Disk disk;
  grpc::Status status = stub->Get(&ctx, request, &disk);
  if (!status.ok()) {
    std::fprintf(stderr, "Error: %d %s\n", static_cast<int>(status.error_code()),
                 status.error_message().c_str());
    return 1;
  }
  std::fputs(disk.DebugString().c_str(), stdout);
  return 0;
}
