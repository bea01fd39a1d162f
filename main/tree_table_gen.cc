// quorix_tree_table_gen <out.cc>: writes the command table of the program's finished tree
// (main/tree_table.h) as C++ source. The file is rewritten only when its text changes, so
// an unchanged tree recompiles nothing.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "main/entry.h"
#include "main/tree_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <out.cc>\n", argc > 0 ? argv[0] : "quorix_tree_table_gen");
    return 2;
  }
  std::unique_ptr<quorix::cli::Command> root = quorix::entry::BuildProgramTree();
  auto source = quorix::entry::WriteTreeTableSource(*root);
  if (!source) {
    std::fprintf(stderr, "%s\n", source.error().Message().c_str());
    return 1;
  }
  {
    std::ifstream in(argv[1], std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in && old == *source) return 0;
  }
  const std::string tmp = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << *source;
    if (!out.flush()) {
      std::fprintf(stderr, "write %s failed\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  // The tree is left to the end of the process, as the program leaves it.
  static_cast<void>(root.release());
  return 0;
}
