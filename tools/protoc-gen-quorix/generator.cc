#include "tools/protoc-gen-quorix/generator.h"

#include <google/protobuf/io/zero_copy_stream.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "tools/protoc-gen-quorix/client_code.h"
#include "tools/protoc-gen-quorix/schema_names.h"
#include "tools/protoc-gen-quorix/schema_tree.h"
#include "tools/protoc-gen-quorix/tables.h"
#include "vosdk/services/schema/naming.h"

namespace quorix::protoc_gen {
namespace {

bool Write(google::protobuf::compiler::GeneratorContext* context, const std::string& name,
           const std::string& content) {
  std::unique_ptr<google::protobuf::io::ZeroCopyOutputStream> out(context->Open(name));
  size_t done = 0;
  while (done < content.size()) {
    void* data;
    int size;
    if (!out->Next(&data, &size)) return false;
    size_t n = std::min(static_cast<size_t>(size), content.size() - done);
    std::memcpy(data, content.data() + done, n);
    done += n;
    if (n < static_cast<size_t>(size)) out->BackUp(static_cast<int>(size - n));
  }
  return true;
}

std::string Source(const std::vector<std::string>& segments) {
  std::string header = vosdk::services::schema::NodeHeader(segments);
  return header.substr(0, header.size() - 1) + "cc";
}

}  // namespace

bool Generator::Generate(const google::protobuf::FileDescriptor* file, const std::string& parameter,
                         google::protobuf::compiler::GeneratorContext* context,
                         std::string* error) const {
  return GenerateAll({file}, parameter, context, error);
}

bool Generator::GenerateAll(const std::vector<const google::protobuf::FileDescriptor*>& files,
                            const std::string& /*parameter*/,
                            google::protobuf::compiler::GeneratorContext* context,
                            std::string* error) const {
  Node root;
  BuildTree(files, &root);
  for (const Node* node : AllNodes(root)) {
    if (!Write(context, vosdk::services::schema::NodeHeader(node->segments),
               NodeHeaderCode(*node)) ||
        !Write(context, Source(node->segments), NodeSourceCode(*node))) {
      *error = "cannot write the files of " + node->package;
      return false;
    }
  }
  if (!Write(context, "vosdk/services/quorix/endpoint_labels.cc", EndpointLabelsCode(files)) ||
      !Write(context, "vosdk/services/quorix/schema_comments.cc",
             SchemaCommentsCode(LeadingComments(files)))) {
    *error = "cannot write the schema tables";
    return false;
  }
  const std::string names = SchemaNamesCode(DeclaredNames(files));
  if (names.empty()) {
    *error = "the schema has more files than its name table can index";
    return false;
  }
  if (!Write(context, "vosdk/services/quorix/schema_names.cc", names)) {
    *error = "cannot write the schema's name table";
    return false;
  }
  return true;
}

}  // namespace quorix::protoc_gen
