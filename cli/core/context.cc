#include "cli/core/context.h"

namespace quorix::cli {

std::pair<Context, Canceller> Context::WithCancel() const {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  Context derived(std::make_shared<const Node>(Node{node_, nullptr, nullptr, flag}));
  return {std::move(derived), Canceller(std::move(flag))};
}

bool Context::Cancelled() const {
  for (const Node* n = node_.get(); n != nullptr; n = n->parent.get()) {
    if (n->cancelled && n->cancelled->load(std::memory_order_acquire)) return true;
  }
  return false;
}

}  // namespace quorix::cli
