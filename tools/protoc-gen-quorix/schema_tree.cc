#include "tools/protoc-gen-quorix/schema_tree.h"

#include <algorithm>

#include "vosdk/services/schema/exceptions.h"
#include "vosdk/services/schema/naming.h"

namespace quorix::protoc_gen {
namespace {

namespace schema = vosdk::services::schema;

Node* Child(Node* node, const std::string& segment) {
  std::unique_ptr<Node>& child = node->children[segment];
  if (!child) {
    child = std::make_unique<Node>();
    child->segments = node->segments;
    child->segments.push_back(segment);
    child->package = node->package + "." + segment;
    child->parent = node;
  }
  return child.get();
}

void Collect(const Node& node, std::vector<const Node*>* out) {
  out->push_back(&node);
  for (const auto& [segment, child] : node.children) Collect(*child, out);
}

}  // namespace

void BuildTree(const std::vector<const google::protobuf::FileDescriptor*>& files, Node* root) {
  root->package = "quorix";
  root->live = true;
  for (const google::protobuf::FileDescriptor* file : files) {
    const std::string& package = file->package();
    std::vector<std::string> segments = schema::TreeSegments(package);
    if (segments.empty()) continue;  // outside the platform's namespace, or "quorix" itself
    Node* node = root;
    for (const std::string& s : segments) node = Child(node, s);
    // One file with services makes its whole package a tree node.
    if (!schema::IsTreePackage(package, file->service_count() > 0)) continue;
    node->tree_package = true;
    for (int i = 0; i < file->service_count(); ++i) node->services.push_back(file->service(i));
  }

  // The accessor tree: the package nesting, with the moves of the exceptions.
  std::vector<const Node*> all = AllNodes(*root);
  std::map<std::string, Node*> by_package;
  for (const Node* n : all) by_package[n->package] = const_cast<Node*>(n);
  for (const Node* c : all) {
    Node* n = const_cast<Node*>(c);
    n->tree_parent = n->parent;
    if (!n->segments.empty()) n->accessor = schema::AccessorName(n->segments.back());
    if (auto place = schema::TreePlaceException(n->package)) {
      auto it = by_package.find(std::string(place->parent));
      if (it != by_package.end()) {
        n->tree_parent = it->second;
        n->accessor = std::string(place->accessor);
      }
    }
  }
  for (const Node* c : all) {
    if (!c->tree_package && c != root) continue;
    for (Node* n = const_cast<Node*>(c); n && !n->live; n = const_cast<Node*>(n->tree_parent)) {
      n->live = true;
    }
  }
  for (const Node* c : all) {
    if (c->live && c->tree_parent) {
      const_cast<Node*>(c->tree_parent)->live_children.push_back(c);
    }
  }
  for (const Node* c : all) {
    auto& kids = const_cast<Node*>(c)->live_children;
    std::sort(kids.begin(), kids.end(),
              [](const Node* a, const Node* b) { return a->accessor < b->accessor; });
  }
}

std::vector<const Node*> AllNodes(const Node& root) {
  std::vector<const Node*> out;
  Collect(root, &out);
  return out;
}

}  // namespace quorix::protoc_gen
