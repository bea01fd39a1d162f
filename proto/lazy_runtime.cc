// Linked only into programs that register lazily (quorix_proto_lazy_runtime): the link
// wraps the constructor through which libprotobuf's own initialisers register its files,
// so that those registrations wait for their first use like the schema's (see
// proto/descriptors.h). Registering them at start-up, descriptor.proto above all, was more
// than half of the instructions of a `quorix version`.
#include <google/protobuf/generated_message_reflection.h>

#include "proto/descriptors.h"

using ::google::protobuf::internal::DescriptorTable;

// AddDescriptorsRunner::AddDescriptorsRunner(const DescriptorTable*), the complete-object
// constructor; the runner is an empty struct, so its object is only an address.
extern "C" {
void __real__ZN6google8protobuf8internal20AddDescriptorsRunnerC1EPKNS1_15DescriptorTableE(
    void* self, const DescriptorTable* table);

void __wrap__ZN6google8protobuf8internal20AddDescriptorsRunnerC1EPKNS1_15DescriptorTableE(
    void* self, const DescriptorTable* table) {
  if (!quorix::proto::internal::DeferRuntimeFile(table)) {
    __real__ZN6google8protobuf8internal20AddDescriptorsRunnerC1EPKNS1_15DescriptorTableE(self,
                                                                                         table);
  }
}
}
