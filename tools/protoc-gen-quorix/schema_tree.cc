#include "tools/protoc-gen-quorix/schema_tree.h"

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

bool MarkLive(Node* node) {
  for (auto& [segment, child] : node->children) {
    if (MarkLive(child.get())) node->live = true;
  }
  return node->live;
}

void Collect(const Node& node, std::vector<const Node*>* out) {
  out->push_back(&node);
  for (const auto& [segment, child] : node.children) Collect(*child, out);
}

}  // namespace

std::vector<const Node*> Node::LiveChildren() const {
  std::vector<const Node*> out;
  for (const auto& [segment, child] : children) {
    if (child->live) out.push_back(child.get());
  }
  return out;
}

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
    node->live = true;
    for (int i = 0; i < file->service_count(); ++i) node->services.push_back(file->service(i));
  }
  MarkLive(root);
}

std::vector<const Node*> AllNodes(const Node& root) {
  std::vector<const Node*> out;
  Collect(root, &out);
  return out;
}

}  // namespace quorix::protoc_gen
