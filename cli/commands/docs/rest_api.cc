#include "cli/commands/docs/rest_api.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>

#include "base/fs/dirs.h"
#include "base/fs/whole_read.h"
#include "base/yaml/document.h"
#include "cli/commands/docs/page_files.h"
#include "cli/commands/docs/yaml_writer.h"

namespace quorix::cli::docs {
namespace {

using nlohmann::ordered_json;

std::vector<std::string> PathParts(std::string_view path) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = path.find('/', start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!part.empty()) out.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

int MethodRank(std::string_view m) {
  static constexpr std::string_view kOrder[] = {"GET",    "POST", "PUT",     "PATCH",
                                                "DELETE", "HEAD", "OPTIONS", "TRACE"};
  for (int i = 0; i < 8; ++i) {
    if (kOrder[i] == m) return i;
  }
  return 8;
}

bool EndpointLess(const RestAPIEndpoint& a, const RestAPIEndpoint& b) {
  const bool a_ops = a.Path.find("/operations") != std::string::npos;
  const bool b_ops = b.Path.find("/operations") != std::string::npos;
  if (a_ops != b_ops) return !a_ops;
  const std::string_view a_base = std::string_view(a.Path).substr(0, a.Path.find("/{"));
  const std::string_view b_base = std::string_view(b.Path).substr(0, b.Path.find("/{"));
  if (a_base != b_base) return a_base < b_base;
  const bool a_item = a.Path.find("/{") != std::string::npos;
  const bool b_item = b.Path.find("/{") != std::string::npos;
  if (a_item != b_item) return a_item;
  const int ra = MethodRank(a.Method);
  const int rb = MethodRank(b.Method);
  if (ra != rb) return ra < rb;
  if (a.Method == b.Method) return a.Path < b.Path;
  return a.Method < b.Method;
}

struct Node {
  std::map<std::string, std::unique_ptr<Node>> children;
  std::vector<RestAPIEndpoint> services;
};

ordered_json NamespacePages(const Node& node) {
  ordered_json pages = ordered_json::array();
  for (const auto& [segment, child] : node.children) {
    ordered_json nested = NamespacePages(*child);
    if (nested.empty()) continue;
    ordered_json group = ordered_json::object();
    group["group"] = segment;
    group["pages"] = std::move(nested);
    pages.push_back(std::move(group));
  }
  std::vector<RestAPIEndpoint> sorted = node.services;
  std::stable_sort(sorted.begin(), sorted.end(), EndpointLess);
  for (const RestAPIEndpoint& e : sorted) pages.push_back(e.Method + " " + e.Path);
  return pages;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// OpenAPI schemas nest deep.
constexpr int kMaxOpenAPIDepth = 2000;

// A key's text: "null" for a null key; none for a collection.
std::optional<std::string> KeyText(const yaml::Node& key) {
  if (key.IsNull()) return "null";
  if (key.kind != yaml::Node::Kind::kScalar) return std::nullopt;
  return key.value;
}

Error NotAText(const yaml::Node& key) {
  return Error(
      fmt::format("load OpenAPI: line {}, column {}: a key is not a text", key.line, key.column));
}

}  // namespace

bool IsRestAPIVersion(std::string_view s) {
  if (s.size() < 2 || s[0] != 'v') return false;
  size_t i = 1;
  const auto digits = [&] {
    const size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > start;
  };
  if (!digits()) return false;
  if (i == s.size()) return true;
  if (s.substr(i, 5) != "alpha") return false;
  i += 5;
  return digits() && i == s.size();
}

Result<RestAPIEndpoint> GenRestAPIServiceKey(std::string_view path, std::string_view method) {
  const std::vector<std::string> parts = PathParts(path);
  size_t version = parts.size();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (IsRestAPIVersion(parts[i])) {
      version = i;
      break;
    }
  }
  if (version == parts.size()) return Fail("version not found. Path: " + std::string(path));
  if (version + 1 >= parts.size()) {
    return Fail("resource not found after version. Path: " + std::string(path));
  }
  RestAPIEndpoint e;
  for (size_t i = 0; i <= version + 1; ++i) {
    if (i > 0) e.Namespace += ".";
    e.Namespace += parts[i];
  }
  e.Method = std::string(method);
  e.Path = std::string(path);
  return e;
}

Result<std::vector<RestAPIEndpoint>> EndpointsFromOpenAPIText(std::string_view text) {
  static constexpr std::string_view kMethods[] = {"connect", "delete", "get", "head", "options",
                                                  "patch",   "post",   "put", "trace"};
  std::vector<RestAPIEndpoint> out;
  using Kind = yaml::Node::Kind;
  auto doc = yaml::Document::Parse(text, {.first_only = true, .max_depth = kMaxOpenAPIDepth});
  if (!doc) return Fail(Error::Wrap("load OpenAPI", doc.error()));
  const yaml::Node* root = doc->root();
  if (root == nullptr || root->kind != Kind::kMapping) {
    return Fail("load OpenAPI: the document is not a mapping");
  }
  const yaml::Node* paths = root->Find("paths");
  if (paths == nullptr || paths->IsNull()) return out;
  if (paths->kind != Kind::kMapping) return Fail("load OpenAPI: paths is not a mapping");
  for (size_t i = 0; i + 1 < paths->items.size(); i += 2) {
    const std::optional<std::string> path = KeyText(*paths->items[i]);
    if (!path) return Fail(NotAText(*paths->items[i]));
    const yaml::Node& item = *paths->items[i + 1];
    if (item.IsNull()) continue;
    if (item.kind != Kind::kMapping)
      return Fail("load OpenAPI: path " + *path + " is not a mapping");
    for (size_t k = 0; k + 1 < item.items.size(); k += 2) {
      const std::optional<std::string> key = KeyText(*item.items[k]);
      if (!key) return Fail(NotAText(*item.items[k]));
      if (std::find(std::begin(kMethods), std::end(kMethods), *key) == std::end(kMethods)) {
        continue;
      }
      const std::string method = Upper(*key);
      Result<RestAPIEndpoint> e = GenRestAPIServiceKey(*path, method);
      if (!e) {
        return Fail(Error::Wrap(
            "get service endpoints: generate endpoint for " + method + " " + *path, e.error()));
      }
      out.push_back(std::move(*e));
    }
  }
  return out;
}

ordered_json RestAPIPages(const std::vector<RestAPIEndpoint>& endpoints) {
  Node root;
  for (const RestAPIEndpoint& e : endpoints) {
    Node* node = &root;
    size_t start = 0;
    while (true) {
      const size_t dot = e.Namespace.find('.', start);
      const std::string segment =
          e.Namespace.substr(start, dot == std::string::npos ? dot : dot - start);
      std::unique_ptr<Node>& child = node->children[segment];
      if (!child) child = std::make_unique<Node>();
      node = child.get();
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    node->services.push_back(e);
  }
  return NamespacePages(root);
}

Status GenerateRESTAPIPages(const std::string& openapi_path, const std::string& output_path) {
  Result<std::string> text =
      quorix::fs::ReadWholeFile(openapi_path, quorix::fs::kGeneratedDocument);
  if (!text) return Fail(Error::Wrap("load OpenAPI", text.error()));
  Result<std::vector<RestAPIEndpoint>> endpoints = EndpointsFromOpenAPIText(*text);
  if (!endpoints) return Fail(endpoints.error());

  ordered_json pages = ordered_json::array({"rest-api/reference"});
  for (ordered_json& p : RestAPIPages(*endpoints)) pages.push_back(std::move(p));
  ordered_json nav = ordered_json::object();
  nav["pages"] = std::move(pages);

  const size_t slash = output_path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (Status s = fs::MakeDirs(output_path.substr(0, slash), 0755); !s) return s;
  }
  bool opened = false;
  if (Status s = WriteFileChecked(output_path, ToHTMLSafeJSON(nav, 2) + "\n", 0666, false, &opened);
      !s) {
    if (opened) ::unlink(output_path.c_str());
    return s;
  }
  return Ok();
}

}  // namespace quorix::cli::docs
