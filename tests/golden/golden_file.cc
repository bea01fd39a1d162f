#include "tests/golden/golden_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quorix::testing {

std::string Golden(const std::string& dir, const std::string& name, const std::string& actual) {
  const std::string path = dir + "/" + name;
  if (const char* update = std::getenv("QUORIX_UPDATE_GOLDEN");
      update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quorix::testing
