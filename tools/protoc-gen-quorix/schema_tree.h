// The accessor tree of the schema as the plugin sees it: one node per package of the
// request and per ancestor of one.
//
// Every node gets a header and a source file, so the build knows the outputs from the
// packages the files declare; a node that is not part of the accessor tree (a package
// without typed clients, such as quorix.common.v1) gets files that declare nothing.
#ifndef QUORIX_TOOLS_PROTOC_GEN_QUORIX_SCHEMA_TREE_H_
#define QUORIX_TOOLS_PROTOC_GEN_QUORIX_SCHEMA_TREE_H_

#include <google/protobuf/descriptor.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorix::protoc_gen {

/// One node of the tree.
struct Node {
  /// The package segments after "quorix" (empty for the root).
  std::vector<std::string> segments;
  /// The package ("quorix.iam.v1"; "quorix" for the root).
  std::string package;
  /// The node of the enclosing package, null for the root.
  const Node* parent = nullptr;
  /// Children by segment (the package nesting, which owns the nodes).
  std::map<std::string, std::unique_ptr<Node>> children;
  /// The services of the node's own package that get typed clients, in file order.
  std::vector<const google::protobuf::ServiceDescriptor*> services;
  /// Whether the node's own package is a tree package.
  bool tree_package = false;

  /// The node's parent in the accessor tree: `parent`, unless the exceptions move it.
  const Node* tree_parent = nullptr;
  /// The tree parent's accessor of this node.
  std::string accessor;
  /// Whether the node is in the accessor tree (its package is, or a tree descendant's is).
  bool live = false;
  /// The live children in the accessor tree, in accessor order.
  std::vector<const Node*> live_children;
};

/// Builds the tree of `files` under `root`.
void BuildTree(const std::vector<const google::protobuf::FileDescriptor*>& files, Node* root);

/// Every node of the tree, parents before children in the package nesting.
std::vector<const Node*> AllNodes(const Node& root);

}  // namespace quorix::protoc_gen

#endif  // QUORIX_TOOLS_PROTOC_GEN_QUORIX_SCHEMA_TREE_H_
