// quorix_tree_table_gen <table.cc> <pages.cc>: writes the command table of the program's
// finished tree (main/stored/tree_table_writer.h) and its stored help pages
// (main/stored/help_pages.h) as C++ source. A file is rewritten only when its text changes,
// so an unchanged tree recompiles nothing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/usage/help.h"
#include "main/entry.h"
#include "main/stored/help_pages.h"
#include "main/stored/tree_table_writer.h"

namespace {

bool WriteIfChanged(const char* path, const std::string& text) {
  {
    std::ifstream in(path, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in && old == text) return true;
  }
  const std::string tmp = std::string(path) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "write %s failed\n", tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path) != 0) {
    std::perror(path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <table.cc> <pages.cc>\n",
                 argc > 0 ? argv[0] : "quorix_tree_table_gen");
    return 2;
  }
  // The pages are those of an output that is no terminal, whatever this one's is: the
  // help width is read from standard output.
  if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
  std::unique_ptr<quorix::cli::Command> root = quorix::entry::BuildProgramTree();
  auto table = quorix::entry::WriteTreeTableSource(*root);
  if (!table) {
    std::fprintf(stderr, "%s\n", table.error().Message().c_str());
    return 1;
  }
  // After the table: rendering help switches off the flags placeholder of use lines, which
  // the table keeps as the tree had it.
  const quorix::entry::HelpPagesImage pages = quorix::entry::BuildHelpPages(
      *root, quorix::cli::usage::PlainHelpPage, quorix::cli::usage::HelpWidth());
  if (!WriteIfChanged(argv[1], *table) ||
      !WriteIfChanged(argv[2], quorix::entry::HelpPagesSource(pages)))
    return 1;
  // The tree is left to the end of the process, as the program leaves it.
  static_cast<void>(root.release());
  return 0;
}
