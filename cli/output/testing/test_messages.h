// Messages for the output tests: a fixture message with every field kind set, and a
// resource as the platform returns one.
#ifndef QUORIX_CLI_OUTPUT_TESTING_TEST_MESSAGES_H_
#define QUORIX_CLI_OUTPUT_TESTING_TEST_MESSAGES_H_

#include "cli/output/testdata/io_fixture.pb.h"

namespace quorix::cli::io::testmsg {

/// An Everything with every field set, values chosen to show each rule of the mapping.
quorix::cli::iotest::Everything FullEverything();

/// A resource with metadata (created 2024-05-01T10:00:00Z), a spec and a status.
quorix::cli::iotest::Resource SampleResource(std::string_view id, std::string_view name);

}  // namespace quorix::cli::io::testmsg

#endif  // QUORIX_CLI_OUTPUT_TESTING_TEST_MESSAGES_H_
