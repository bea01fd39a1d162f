// The navigation of a REST API reference from an OpenAPI 3 document: an overview page and
// every endpoint ("GET /compute/v1/disks/{id}"), grouped by service path and version.
#ifndef QUORIX_CLI_COMMANDS_DOCS_REST_API_H_
#define QUORIX_CLI_COMMANDS_DOCS_REST_API_H_

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli::docs {

struct RestAPIEndpoint {
  /// "compute.v1.disks": the path segments up to the one after the version.
  std::string Namespace;
  /// Upper case: "GET".
  std::string Method;
  /// The path template as written: "/compute/v1/disks/{id}".
  std::string Path;
};

/// Whether a path segment is a version: "v1", "v1alpha1" (not "v1beta1").
bool IsRestAPIVersion(std::string_view segment);

/// The endpoint of one path and method. Errors: "version not found. Path: %s",
/// "resource not found after version. Path: %s".
Result<RestAPIEndpoint> GenRestAPIServiceKey(std::string_view path, std::string_view method);

/// The endpoints of an OpenAPI document's text (YAML or JSON).
Result<std::vector<RestAPIEndpoint>> EndpointsFromOpenAPIText(std::string_view text);

/// The page list below the overview page: groups by namespace segment (sorted), then the
/// endpoints of each node in reference order.
nlohmann::ordered_json RestAPIPages(const std::vector<RestAPIEndpoint>& endpoints);

/// Reads the document at `openapi_path` and writes the navigation JSON to `output_path`
/// (its directories created); a failed write removes the output file.
Status GenerateRESTAPIPages(const std::string& openapi_path, const std::string& output_path);

}  // namespace quorix::cli::docs

#endif  // QUORIX_CLI_COMMANDS_DOCS_REST_API_H_
