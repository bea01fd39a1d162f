// quorix with the program's own tree and packages, which also writes down what that tree
// calls. It runs the command line like quorix; then, when QUORIX_TREE_METHODS_OUT names a
// file, it writes there, one record a line, fields separated by tabs:
//
//   service    <full service name>
//   method     <method path> <unary|streaming>
//   command    <command path> <method path, or empty>
//   positional <command path> <words> <"id" or empty>
//   renamed    <command path> <flag name> <the name help shows>
//   helpargs   <command path> <the positional arguments help names, space-separated>
//              <"takes" or the refusal of one word>
//   oldhelp    <command path> <the first flag line of its old help whose type is not the
//              help printer's, or empty> <the number of its JSON-valued flags>
//              <the first of them whose skeleton is not framed by "(schema)", or empty>
//              <its first heading or flag line marked "[required]", or empty>
//
// the services and methods of every schema file in the program's descriptor pool, and
// every command of the finished tree (after the start-up passes; aliases left out) with
// the `api_method` of the generated ones; for each command without subcommands that runs
// and accepts positional words, the fewest it accepts (1 to 3) and whether it has an
// `--id` flag; each flag that errors name otherwise than by its own name; and for every
// command whose help names positional arguments, whether its check of the command line
// takes words (1 to 3: `config set` names the keys its first word may be); and for every
// command with an old-help template, a flag line typed otherwise than the help printer
// types it ("<value> (stringToString)" for "<[key1=value1[,key2=value2...]]>
// (string->string)"), if any, and a JSON-valued flag whose element skeleton lacks the
// printer's framing, if any. The tree's checks read it (tree_coverage_test.cc,
// positional_args_test.cc, flag_names_test.cc).
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor_database.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/core/executable_path.h"
#include "cli/usage/doc_data.h"
#include "main/entry.h"
#include "proto/descriptors.h"

namespace {

namespace pb = google::protobuf;
using quorix::cli::Command;

void WriteSchema(std::ostream& out) {
  quorix::proto::EnsureSchemaDescriptors();
  std::vector<std::string> files;
  if (!pb::DescriptorPool::internal_generated_database()->FindAllFileNames(&files)) {
    std::fprintf(stderr, "the descriptor pool lists no files\n");
    std::exit(3);
  }
  std::sort(files.begin(), files.end());
  for (const std::string& name : files) {
    const pb::FileDescriptor* file = pb::DescriptorPool::generated_pool()->FindFileByName(name);
    if (file == nullptr) {
      std::fprintf(stderr, "schema file %s does not build\n", name.c_str());
      std::exit(3);
    }
    for (int s = 0; s < file->service_count(); ++s) {
      const pb::ServiceDescriptor* service = file->service(s);
      out << "service\t" << service->full_name() << "\n";
      for (int m = 0; m < service->method_count(); ++m) {
        const pb::MethodDescriptor* method = service->method(m);
        const bool streaming = method->client_streaming() || method->server_streaming();
        out << "method\t/" << service->full_name() << "/" << method->name() << "\t"
            << (streaming ? "streaming" : "unary") << "\n";
      }
    }
  }
}

// The first line of `text` with a flag typed by its value's own type name, which the
// help printer never shows: it writes "string->string", "string array", "(bool)" with no
// placeholder, "(string)" for an enum, "json array", "timestamp: ..." and "duration: ...".
std::string FirstValueTypeName(std::string_view text) {
  static const std::regex kValueTypeName(
      R"(--\S+ <value> \((stringToString|\w+Slice|bool|enum|json|timestamp|duration|bytesBase64)\))");
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, kValueTypeName)) return line;
  }
  return "";
}

// The first heading or flag line of `text` marked "[required]"; a JSON list's skeleton
// comments ("// [required]") say what each element must hold and do not count.
std::string FirstRequiredLine(std::string_view text) {
  static const std::regex kMarked(R"([^/] \[required\])");
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, kMarked)) return line;
  }
  return "";
}

size_t LeadingBlanks(std::string_view line) {
  return std::min(line.find_first_not_of(' '), line.size());
}

// Whether the JSON-valued flag at `lines[i]` frames its element's skeleton as the help
// printer does: its description, a line of blanks up to the usage column, "(schema)" in
// that column, another such line and the skeleton's opening row; without a description
// "(schema)" ends the flag's own line.
bool SchemaFramed(const std::vector<std::string>& lines, size_t i) {
  size_t at = i;
  size_t column = 0;
  if (lines[i].ends_with(" (schema)")) {
    column = lines[i].size() - std::string_view("(schema)").size();
  } else {
    // The description's lines stand right of the flag's own indent, blank ones included.
    const size_t indent = LeadingBlanks(lines[i]);
    for (at = i + 1; at < lines.size(); ++at) {
      const std::string_view l = lines[at];
      if (LeadingBlanks(l) <= indent + 2 && LeadingBlanks(l) < l.size()) return false;
      if (l.substr(LeadingBlanks(l)) == "(schema)") break;
    }
    if (at == lines.size() || at < i + 2) return false;
    column = LeadingBlanks(lines[at]);
    if (lines[at - 1] != std::string(column - 1, ' ')) return false;
  }
  if (at + 2 >= lines.size() || lines[at + 1] != std::string(column - 1, ' ')) return false;
  const std::string_view opening = std::string_view(lines[at + 2]).substr(column - 1);
  return opening.starts_with(" [{") || opening.starts_with(" {");
}

// The first line of `text` with a JSON-valued flag whose skeleton does not follow the
// framing of `SchemaFramed`, or "" (and the count of such flags in `json_flags`).
std::string FirstUnframedSchema(std::string_view text, size_t& json_flags) {
  static const std::regex kJsonFlag(R"(^ *--\S+ <value> \(json( array)?\))");
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  json_flags = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!std::regex_search(lines[i], kJsonFlag)) continue;
    ++json_flags;
    if (!SchemaFramed(lines, i)) return lines[i];
  }
  return "";
}

void WriteTree(Command& cmd, std::ostream& out) {
  // An alias stands for its original, which the walk meets where it lives.
  if (quorix::cli::HasAnnotation(cmd, quorix::cli::kAliasOf)) return;
  // The records are of the program's own commands, not the framework's help and completion.
  if (cmd.IsDefaultCommand()) return;
  quorix::cli::flags::FlagSet& flags = cmd.Flags();  // the flags builder records the method
  const std::string path = cmd.CommandPath();
  out << "command\t" << path << "\t" << cmd.Annotation(quorix::cli::kApiMethod).value_or("")
      << "\n";
  // A group's words are names of its children, which the command-line check holds to.
  if (cmd.Runnable() && !cmd.HasSubCommands()) {
    for (size_t n = 1; n <= 3; ++n) {
      const std::vector<std::string> words(n, "word");
      if (!cmd.ValidateArgs(words)) continue;
      out << "positional\t" << path << "\t" << n << "\t"
          << (flags.Lookup("id") != nullptr ? "id" : "") << "\n";
      break;
    }
  }
  if (const std::vector<quorix::cli::usage::PositionalArgument> named =
          quorix::cli::usage::GetPositionalArguments(cmd);
      !named.empty()) {
    std::string names;
    for (const auto& a : named) names += (names.empty() ? "" : " ") + a.Name;
    const quorix::Status one = cmd.ValidateArgs(std::vector<std::string>(1, "word"));
    bool takes = one.has_value();
    for (size_t n = 2; n <= 3 && !takes; ++n)
      takes = cmd.ValidateArgs(std::vector<std::string>(n, "word")).has_value();
    out << "helpargs\t" << path << "\t" << names << "\t"
        << (takes ? std::string("takes") : one.error().Message()) << "\n";
  }
  if (const std::optional<std::string_view> old = cmd.Annotation(quorix::cli::kHelpOldTemplate)) {
    size_t json_flags = 0;
    const std::string unframed = FirstUnframedSchema(*old, json_flags);
    out << "oldhelp\t" << path << "\t" << FirstValueTypeName(*old) << "\t" << json_flags << "\t"
        << unframed << "\t" << FirstRequiredLine(*old) << "\n";
  }
  flags.VisitAll([&](const quorix::cli::flags::Flag& f) {
    if (f.ShownName() != f.Name())
      out << "renamed\t" << path << "\t" << f.Name() << "\t" << f.ShownName() << "\n";
  });
  for (const auto& child : cmd.Commands()) WriteTree(*child, out);
}

}  // namespace

int main(int argc, char** argv) {
  quorix::cli::InitExecutablePath(argc > 0 ? argv[0] : "");
  Command* root = nullptr;
  const int code = quorix::entry::Run(argc, argv, [&](Command& r) { root = &r; });
  std::cout.flush();
  if (const char* path = std::getenv("QUORIX_TREE_METHODS_OUT"); path != nullptr && root) {
    // The entry leaves the tree to the end of the process, so it is still here.
    std::ofstream out(path);
    WriteSchema(out);
    WriteTree(*root, out);
    if (!out.flush()) {
      std::fprintf(stderr, "cannot write %s\n", path);
      return 3;
    }
  }
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
