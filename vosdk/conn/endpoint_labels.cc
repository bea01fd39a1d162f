#include "vosdk/conn/endpoint_labels.h"

#include <mutex>
#include <vector>

namespace vosdk::conn {
namespace {

// Filled during start-up and read afterwards; the lock only keeps a late registration
// from racing a lookup.
struct Table {
  std::mutex mu;
  std::vector<std::span<const EndpointLabel>> order;  // lookup order, newest last
};

Table& GetTable() {
  static Table* table = new Table();
  return *table;
}

}  // namespace

void RegisterEndpointLabel(std::string_view service, std::string_view label) {
  Table& t = GetTable();
  std::lock_guard lock(t.mu);
  // Kept as a one-entry table of its own (for the life of the process), so the newest-wins
  // order holds across both forms.
  auto* entry = new std::pair<std::string, std::string>(service, label);
  auto* row = new EndpointLabel{entry->first, entry->second};
  t.order.emplace_back(row, 1);
}

void RegisterEndpointLabels(std::span<const EndpointLabel> table) {
  Table& t = GetTable();
  std::lock_guard lock(t.mu);
  t.order.push_back(table);
}

std::optional<std::string> EndpointLabelOf(std::string_view service) {
  Table& t = GetTable();
  std::lock_guard lock(t.mu);
  for (auto it = t.order.rbegin(); it != t.order.rend(); ++it) {
    for (const EndpointLabel& e : *it) {
      if (e.service == service) return std::string(e.label);
    }
  }
  return std::nullopt;
}

}  // namespace vosdk::conn
