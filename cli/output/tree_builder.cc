#include "cli/output/tree_builder.h"

#include <charconv>

#include "base/utf8.h"

namespace quorix::cli::io {

nlohmann::json* TreeBuilder::Place() {
  if (open_.empty()) return &root_;
  nlohmann::json* parent = open_.back();
  if (parent->is_object()) return &(*parent)[key_];
  parent->push_back(nullptr);
  return &parent->back();
}

void TreeBuilder::Put(nlohmann::json value) { *Place() = std::move(value); }

void TreeBuilder::BeginObject(size_t) {
  nlohmann::json* place = Place();
  *place = nlohmann::json::object();
  open_.push_back(place);
}

void TreeBuilder::BeginArray(size_t size) {
  nlohmann::json* place = Place();
  *place = nlohmann::json::array();
  place->get_ref<nlohmann::json::array_t&>().reserve(size);
  open_.push_back(place);
}

void TreeBuilder::EndObject() { open_.pop_back(); }
void TreeBuilder::EndArray() { open_.pop_back(); }
void TreeBuilder::Key(std::string_view key) { key_ = ToValidUtf8(key); }
void TreeBuilder::String(std::string_view value) { Put(ToValidUtf8(value)); }

void TreeBuilder::Number(std::string_view literal) {
  double value = 0;
  std::from_chars(literal.data(), literal.data() + literal.size(), value);
  Put(value);
}

void TreeBuilder::Bool(bool value) { Put(value); }
void TreeBuilder::Null() { Put(nullptr); }

}  // namespace quorix::cli::io
