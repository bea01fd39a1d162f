// protoc-gen-quorix: see generator.h. protoc runs it as
//   protoc --plugin=protoc-gen-quorix=<this> --quorix_out=<dir> <every schema file>
#include <google/protobuf/compiler/plugin.h>

#include "tools/protoc-gen-quorix/generator.h"

int main(int argc, char* argv[]) {
  quorix::protoc_gen::Generator generator;
  return google::protobuf::compiler::PluginMain(argc, argv, &generator);
}
