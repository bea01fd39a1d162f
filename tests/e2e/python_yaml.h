// PyYAML, the YAML 1.1 reader behind many users' scripts, as the peer that reads a file the
// program wrote: python3-yaml's safe_load, which refuses what it cannot resolve safely (a
// plain "=" or "<<") and reads a bare NEL or line separator as a line break.
//
//   PythonYaml peer = ReadWithPython(path, "[c['name'] for c in d['contexts']]");
//   EXPECT_EQ(peer.texts, want) << peer.err;
#ifndef QUORIX_TESTS_E2E_PYTHON_YAML_H_
#define QUORIX_TESTS_E2E_PYTHON_YAML_H_

#include <string>
#include <vector>

namespace quorix::e2e {

/// What python3 read.
struct PythonYaml {
  int exit_code = -1;
  /// The texts of the expression, each as the bytes of its UTF-8.
  std::vector<std::string> texts;
  /// Python's error, when it failed.
  std::string err;
};

/// Loads the file at `path` with yaml.safe_load as `d` and evaluates `expression`, a list of
/// texts taken from `d`.
PythonYaml ReadWithPython(const std::string& path, const std::string& expression);

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_PYTHON_YAML_H_
