// quorix with a package whose methods answer alpha operations: the MLflow v1alpha1
// cluster service under "msp mlflow v1alpha1", built by the engine with the default
// profile. No package of the program has such methods yet; the alpha-operation
// flavour's end-to-end tests run this binary.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli/core/executable_path.h"
#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "main/entry.h"
#include "quorix/msp/mlflow/v1alpha1/cluster_service.pb.h"
#include "vosdk/services/quorix/msp/mlflow/v1alpha1/services.h"

namespace {

namespace engine = quorix::cli::engine;

constexpr engine::PackageProfile kProfile{};

constexpr engine::ServiceRecipe kServices[] = {
    {.service = "quorix.msp.mlflow.v1alpha1.ClusterService",
     .anchor = &quorix::msp::mlflow::v1alpha1::GetClusterRequest::descriptor},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1alpha1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::msp::mlflow::v1alpha1::Methods,
};

}  // namespace

int main(int argc, char** argv) {
  quorix::cli::InitExecutablePath(argc > 0 ? argv[0] : "");
  quorix::cli::generated::RegisterVersionGroup("msp mlflow v1alpha1", [](const auto& receive) {
    return engine::BuildVersionGroup(kRecipe, receive);
  });
  const int code = quorix::entry::Run(argc, argv);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
