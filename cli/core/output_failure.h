// The error of a command's output that could not be written.
//
// A writer that finds its stream failed returns this error; where the stream is the
// process's standard output, the reason is the system's for its first failed write:
//
//   out << text;
//   out.flush();
//   if (!out) return Fail(errors::NewInternalError(OutputWriteFailure(out)));
//   // "write output: no space left on device"
//
// The entry reports a failed standard output once, at the end of the run, in these words;
// a run that ended with this error for it is not reported twice.
#ifndef QUORIX_CLI_CORE_OUTPUT_FAILURE_H_
#define QUORIX_CLI_CORE_OUTPUT_FAILURE_H_

#include <iosfwd>

#include "base/error.h"

namespace quorix::cli {

/// The kind of a failed write of a command's output.
struct OutputWriteError : ErrorKind {};

/// "write output: <reason>", of kind OutputWriteError: the reason of the first failed
/// write of the OutputBuffer under `out` ("no space left on device"), else "write failed".
Error OutputWriteFailure(const std::ostream& out);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_OUTPUT_FAILURE_H_
