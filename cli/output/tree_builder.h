// TreeBuilder: a ValueSink that builds the generic value (nlohmann::json) of what it
// receives: objects with their members sorted by key, numbers as double-precision values,
// the form that JSONPath templates and table cells read.
#ifndef QUORIX_CLI_OUTPUT_TREE_BUILDER_H_
#define QUORIX_CLI_OUTPUT_TREE_BUILDER_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/output/value_sink.h"

namespace quorix::cli::io {

/// Builds one generic value; see the file comment.
class TreeBuilder : public ValueSink {
 public:
  void BeginObject(size_t size) override;
  void Key(std::string_view key) override;
  void EndObject() override;
  void BeginArray(size_t size) override;
  void EndArray() override;
  void String(std::string_view value) override;
  void Number(std::string_view literal) override;
  void Bool(bool value) override;
  void Null() override;

  /// The value built; valid once the outermost value is complete.
  nlohmann::json& Result() { return root_; }

 private:
  void Put(nlohmann::json value);
  nlohmann::json* Place();

  nlohmann::json root_;
  std::vector<nlohmann::json*> open_;
  std::string key_;
};

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_TREE_BUILDER_H_
