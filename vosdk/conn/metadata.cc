#include "vosdk/conn/metadata.h"

#include <algorithm>

namespace vosdk::conn {
namespace {

bool KeyEquals(std::string_view stored, std::string_view key) {
  if (stored.size() != key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    char c = key[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (stored[i] != c) return false;
  }
  return true;
}

}  // namespace

std::string_view HeaderFault(std::string_view key, std::string_view value) {
  if (key.empty()) return "the key is empty";
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')) {
      return "the key is not of lower-case letters, digits, \"-\", \"_\" and \".\"";
    }
  }
  if (key.ends_with("-bin")) return {};
  for (unsigned char c : value) {
    if (c < 0x20 || c > 0x7E) return "the value holds a byte other than printable ASCII";
  }
  return {};
}

std::string LowerKey(std::string_view key) {
  std::string out(key);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Metadata::Metadata(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) Append(e.first, e.second);
}

std::vector<std::string_view> Metadata::Get(std::string_view key) const {
  std::vector<std::string_view> out;
  for (const Entry& e : entries_) {
    if (KeyEquals(e.first, key)) out.emplace_back(e.second);
  }
  return out;
}

std::string_view Metadata::First(std::string_view key) const {
  for (const Entry& e : entries_) {
    if (KeyEquals(e.first, key)) return e.second;
  }
  return {};
}

bool Metadata::Has(std::string_view key) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return KeyEquals(e.first, key); });
}

void Metadata::Append(std::string_view key, std::string_view value) {
  entries_.emplace_back(LowerKey(key), std::string(value));
}

void Metadata::Set(std::string_view key, std::string_view value) {
  Remove(key);
  Append(key, value);
}

void Metadata::Set(std::string_view key, const std::vector<std::string>& values) {
  Remove(key);
  for (const std::string& v : values) Append(key, v);
}

Metadata Metadata::With(std::string_view key, std::string value) const {
  Metadata out;
  out.entries_.reserve(entries_.size() + 1);
  for (const Entry& e : entries_) {
    if (!KeyEquals(e.first, key)) out.entries_.push_back(e);
  }
  out.entries_.emplace_back(LowerKey(key), std::move(value));
  return out;
}

void Metadata::Remove(std::string_view key) {
  std::erase_if(entries_, [&](const Entry& e) { return KeyEquals(e.first, key); });
}

}  // namespace vosdk::conn
