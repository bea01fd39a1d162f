#include "tests/e2e/python_yaml.h"

#include <sstream>

#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {
namespace {

// Each text a line of hexadecimal digits, so that no byte of it is lost on the way.
constexpr char kScript[] = R"(import sys, yaml
d = yaml.safe_load(open(sys.argv[1], encoding='utf-8'))
for t in eval(sys.argv[2]):
    if not isinstance(t, str):
        sys.exit('not a text: %r' % (t,))
    print(t.encode('utf-8', 'surrogatepass').hex())
)";

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

}  // namespace

PythonYaml ReadWithPython(const std::string& path, const std::string& expression) {
  CliRunner python("/usr/bin/python3");
  const RunResult r = python.Run({"-c", kScript, path, expression});
  PythonYaml read{.exit_code = r.exit_code, .err = r.err};
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) read.texts.push_back(FromHex(line));
  return read;
}

}  // namespace quorix::e2e
