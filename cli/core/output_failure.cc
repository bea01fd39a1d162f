#include "cli/core/output_failure.h"

#include <ostream>
#include <string>

#include "base/fs/path_error.h"
#include "cli/core/output_buffer.h"

namespace quorix::cli {

Error OutputWriteFailure(const std::ostream& out) {
  const OutputBuffer* buffer = OutputBufferOf(out);
  const int failure = buffer != nullptr ? buffer->Failure() : 0;
  const std::string reason = failure != 0 ? fs::ErrnoText(failure) : "write failed";
  return Error::Of(OutputWriteError{}, "write output: " + reason);
}

}  // namespace quorix::cli
