// A small command tree for the documentation tests: a group, a generated-style command
// with request flags and an input schema, an alias, a hidden command, a deprecated one,
// an "inner" group and a "v1" group.
#ifndef QUORIX_CLI_COMMANDS_DOCS_TESTING_DOCS_FIXTURE_H_
#define QUORIX_CLI_COMMANDS_DOCS_TESTING_DOCS_FIXTURE_H_

#include <memory>
#include <string>

#include "cli/core/command.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::docs::testing {

/// The usage entry of the fixture's `compute disk create`.
extern const char kCreateSchema[];

/// quorix (persistent --format, --profile/-p, hidden --secret-global)
///   compute            group, "Compute service"
///     disk             group, "SHORT 1"
///       create         generated-style: request flags --name [required], --size-bytes,
///                      --spec (JSON), local --async; input_json_schema; an example
///       get            "SHORT 2", --id
///       list           "SHORT 3", deprecated, --filter (deprecated flag)
///       secret         hidden
///     image            group without a short text, leaf "list"
///     v1               version group (never documented)
///   disks              alias of "compute disk"
///   inner              group of internal commands, leaf "tool"
/// Every command has its generation date switched off.
std::unique_ptr<Command> NewFixtureTree();

/// A temporary directory, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

/// The golden files of every test (QUORIX_UPDATE_GOLDEN=1 rewrites them).
using ::quorix::testing::Golden;

}  // namespace quorix::cli::docs::testing

#endif  // QUORIX_CLI_COMMANDS_DOCS_TESTING_DOCS_FIXTURE_H_
