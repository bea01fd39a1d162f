#include "cli/internal/io/tree_builder.h"

#include <charconv>

#include "cli/internal/io/jsontext/utf8.h"

namespace quorix::cli::io {
namespace {

// Texts in the tree are valid UTF-8, as every JSON text is.
std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto cp = jsontext::DecodeUtf8(text, i);
    if (cp.valid) {
      out.append(text.substr(i, static_cast<size_t>(cp.length)));
    } else {
      jsontext::AppendUtf8(out, 0xFFFD);
    }
    i += static_cast<size_t>(cp.length);
  }
  return out;
}

}  // namespace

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
void TreeBuilder::Key(std::string_view key) { key_ = ValidUtf8(key); }
void TreeBuilder::String(std::string_view value) { Put(ValidUtf8(value)); }

void TreeBuilder::Number(std::string_view literal) {
  double value = 0;
  std::from_chars(literal.data(), literal.data() + literal.size(), value);
  Put(value);
}

void TreeBuilder::Bool(bool value) { Put(value); }
void TreeBuilder::Null() { Put(nullptr); }

}  // namespace quorix::cli::io
