// The cost of validating a request: once the rules of its type are compiled (every run
// of a validate-only command validates one request), and the first use that compiles them.
#include <benchmark/benchmark.h>
#include <google/protobuf/text_format.h>

#include "quorix/ai/v1/duzezo_service.pb.h"
#include "vosdk/validate/cel/program.h"
#include "vosdk/validate/validator.h"

namespace {

constexpr const char* kRequest = R"(
metadata { parent_id: "project-e00abc" name: "my-app" }
spec {
  image: "cr.example/app:1.0"
  environment_variables { name: "MODE" value: "prod" }
  environment_variables { name: "TOKEN" keepcask_secret { secret_id: "kcsec-1" } }
  ports { container_port: 8080 protocol: HTTP }
  ports { container_port: 22 protocol: TCP }
  volumes { source: "s3://bucket" container_path: "/mnt/data" mode: READ_ONLY
            s3_config { endpoint: "e" region: "r" keepcask_secret { version_id: "v" } } }
  disk { type: NETWORK_SSD size_bytes: 1073741824 }
  workspace { container_path: "/workspace" }
  primary_route { container_port: 8080 }
  injected_files { container_path: "/etc/app.conf" content: "x=1" }
  platform: "cpu" preset: "small"
}
)";

quorix::ai::v1::CreateDuzezoRequest Request() {
  quorix::ai::v1::CreateDuzezoRequest request;
  google::protobuf::TextFormat::ParseFromString(kRequest, &request);
  return request;
}

void BM_ValidateRequest(benchmark::State& state) {
  const auto request = Request();
  const vosdk::validate::Validator validator;
  if (!validator.Validate(request)) state.SkipWithError("the request is not valid");
  for (auto _ : state) benchmark::DoNotOptimize(validator.Validate(request));
}
BENCHMARK(BM_ValidateRequest);

void BM_FirstValidation(benchmark::State& state) {
  const auto request = Request();
  for (auto _ : state) {
    const vosdk::validate::Validator validator;
    benchmark::DoNotOptimize(validator.Validate(request));
  }
}
BENCHMARK(BM_FirstValidation);

void BM_CompileExpression(benchmark::State& state) {
  const auto type = vosdk::validate::cel::Type::Message(*quorix::ai::v1::DuzezoSpec::descriptor());
  for (auto _ : state) {
    benchmark::DoNotOptimize(vosdk::validate::cel::Program::Compile(
        "this.workspace.container_path == '' || this.volumes.all(v, !(v.container_path == "
        "this.workspace.container_path || v.container_path.startsWith(this.workspace."
        "container_path + '/') || this.workspace.container_path.startsWith(v.container_path + "
        "'/')))",
        type));
  }
}
BENCHMARK(BM_CompileExpression);

}  // namespace
