// The three standard streams held open from the start of the process, so that no
// descriptor the program opens (a configuration file, its lock, an eventfd) ever takes the
// number of one that was closed, and output meant for the stream lands in it.
//
//   int main(int argc, char** argv) {
//     quorix::FillClosedStandardStreams();   // before anything is opened
//
// A closed stream is filled with /dev/null opened for the other direction: reading a closed
// standard input, or writing a closed standard output or error, still fails, with EBADF
// ("bad file descriptor"), as it would have with the stream closed.
#ifndef QUORIX_BASE_STANDARD_STREAMS_H_
#define QUORIX_BASE_STANDARD_STREAMS_H_

namespace quorix {

/// Fills each of descriptors 0, 1 and 2 that is closed, as the file comment says. A stream
/// that cannot be filled (no /dev/null) is left closed.
void FillClosedStandardStreams();

}  // namespace quorix

#endif  // QUORIX_BASE_STANDARD_STREAMS_H_
