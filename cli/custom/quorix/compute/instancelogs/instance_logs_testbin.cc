// quorix with `logs` in the compute instance group, whether or not the compute package
// attaches it there yet.
#include <memory>
#include <string_view>

#include "cli/core/command.h"
#include "cli/custom/quorix/compute/instancelogs/instance_logs.h"
#include "cli/generated/quorix/root.h"
#include "main/entry.h"

namespace {

using quorix::cli::Command;

Command* Child(Command& parent, std::string_view name) {
  for (const auto& c : parent.Commands()) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

Command& ChildOrNew(Command& parent, std::string_view name) {
  if (Command* c = Child(parent, name)) return *c;
  return parent.AddCommand(quorix::cli::generated::NewGroup(name));
}

void Extend(Command& root) {
  Command& instance = ChildOrNew(ChildOrNew(ChildOrNew(root, "compute"), "v1"), "instance");
  if (Child(instance, "logs") == nullptr)
    instance.AddCommand(quorix::cli::custom::compute::NewInstanceLogsCommand());
}

}  // namespace

int main(int argc, char** argv) { return quorix::entry::Run(argc, argv, Extend); }
