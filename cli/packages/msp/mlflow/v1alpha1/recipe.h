// The MLflow v1alpha1 package as data: its profile and its recipe.
#ifndef QUORIX_CLI_PACKAGES_MSP_MLFLOW_V1ALPHA1_RECIPE_H_
#define QUORIX_CLI_PACKAGES_MSP_MLFLOW_V1ALPHA1_RECIPE_H_

#include "cli/engine/recipe.h"

namespace quorix::cli::generated::msp::mlflow::v1alpha1 {

/// The recipe of the MLflow v1alpha1 version group.
const engine::PackageRecipe& Recipe();

}  // namespace quorix::cli::generated::msp::mlflow::v1alpha1

#endif  // QUORIX_CLI_PACKAGES_MSP_MLFLOW_V1ALPHA1_RECIPE_H_
