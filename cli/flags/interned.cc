#include "cli/flags/interned.h"

#include <mutex>
#include <set>
#include <string>

namespace quorix::cli {

std::string_view Intern(std::string_view text) {
  static std::mutex mu;
  // Nodes of a std::set never move, so views into them stay valid.
  static std::set<std::string, std::less<>>* strings = new std::set<std::string, std::less<>>();
  std::lock_guard<std::mutex> lock(mu);
  auto it = strings->find(text);
  if (it == strings->end()) it = strings->emplace(text).first;
  return *it;
}

}  // namespace quorix::cli
