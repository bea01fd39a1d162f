// protoc-gen-quorix: the project's protoc plugin.
//
// Run once over the whole schema, it writes
//   vosdk/services/quorix/<package path>/services.{h,cc}  for every package and every
//       ancestor of one: the accessor-tree node, and for a package with services its typed
//       clients (see vosdk/services/client/client.h for what they do around each call);
//   vosdk/services/quorix/endpoint_labels.cc  the endpoint-label table of all services;
//   vosdk/services/quorix/schema_comments.cc  the leading comments of the schema;
//   vosdk/services/quorix/schema_names.cc  which file declares each full name.
#ifndef QUORIX_TOOLS_PROTOC_GEN_QUORIX_GENERATOR_H_
#define QUORIX_TOOLS_PROTOC_GEN_QUORIX_GENERATOR_H_

#include <google/protobuf/compiler/code_generator.h>

#include <string>
#include <vector>

namespace quorix::protoc_gen {

/// See the file comment.
class Generator : public google::protobuf::compiler::CodeGenerator {
 public:
  /// Single files are not generated on their own: the tree needs the whole schema.
  bool Generate(const google::protobuf::FileDescriptor* file, const std::string& parameter,
                google::protobuf::compiler::GeneratorContext* context,
                std::string* error) const override;
  /// Generates everything from `files`.
  bool GenerateAll(const std::vector<const google::protobuf::FileDescriptor*>& files,
                   const std::string& parameter,
                   google::protobuf::compiler::GeneratorContext* context,
                   std::string* error) const override;
  /// proto3 optional fields are fine: the clients never look at them.
  uint64_t GetSupportedFeatures() const override { return FEATURE_PROTO3_OPTIONAL; }
};

}  // namespace quorix::protoc_gen

#endif  // QUORIX_TOOLS_PROTOC_GEN_QUORIX_GENERATOR_H_
