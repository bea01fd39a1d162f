#include "cli/commands/docs/testing/docs_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/testing/root_context.h"
#include "cli/globals/run_globals.h"
#include "cli/runtime/aliasing/alias.h"

namespace quorix::cli::docs::testing {
namespace {

Status Nothing(CommandRun&, Args) { return Ok(); }

std::unique_ptr<Command> Group(const char* use, const char* short_text) {
  auto cmd = std::make_unique<Command>(Text(std::string(use)));
  if (short_text != nullptr) cmd->SetShort(Text(std::string(short_text)));
  cmd->SetRun([](CommandRun& c, Args) { return c.Help(); });
  return cmd;
}

std::unique_ptr<Command> Leaf(const char* use, const char* short_text) {
  auto cmd = std::make_unique<Command>(Text(std::string(use)));
  if (short_text != nullptr) cmd->SetShort(Text(std::string(short_text)));
  cmd->SetRun(&Nothing);
  return cmd;
}

}  // namespace

const char kCreateSchema[] =
    R"({"type":"structure","children":{"metadata":{"name":"metadata","type":"structure",)"
    R"("children":{"name":{"name":"name","type":"string","tags":["[required]"],)"
    R"("comments":["Name of the disk."]}}},"size_bytes":{"name":"size_bytes","type":"int64"}}})";

std::unique_ptr<Command> NewFixtureTree() {
  auto root = std::make_unique<Command>(Text("quorix"));
  root->SetShort("Quorix command line");
  // Made as the program's root is: the run's record and the global flags' record.
  root->SetContext(
      WithGlobals(cli::testing_tree::RootContext(), std::make_shared<GlobalOptions>()));
  static std::string sink;
  static bool flag = false;
  root->PersistentFlags().StringVar(&sink, "format", "yaml", "output format");
  root->PersistentFlags().StringVar(&sink, {"profile", 'p'}, "", "profile to use");
  root->PersistentFlags().StringVar(&sink, "secret-global", "", "a hidden global flag");
  (void)root->PersistentFlags().MarkHidden("secret-global");

  auto compute = Group("compute", "Compute service");
  auto disk = Group("disk", "SHORT 1");

  auto create = Leaf("create", "Creates a disk: <name> & size");
  create->SetAnnotation(kInputJsonSchema, kCreateSchema);
  create->SetExample("  {{.CLIName}} compute disk create --name d1");
  create->AddFlagsBuilder([](Command& c) {
    flags::FlagSet& fs = c.Flags();
    fs.StringVar(&sink, "name", "", "name of the disk");
    (void)fs.SetAnnotation("name", kGeneratedFromProto, {"true"});
    (void)fs.SetAnnotation("name", kRequiredFlag, {"true"});
    fs.StringVar(&sink, "size-bytes", "", "size in bytes\nrounded up to `<block>`");
    (void)fs.SetAnnotation("size-bytes", kGeneratedFromProto, {"true"});
    (void)fs.SetAnnotation("size-bytes", kMutuallyExclusiveFlag, {"spec"});
    fs.StringVar(&sink, "spec", "", "the whole spec");
    (void)fs.SetAnnotation("spec", kGeneratedFromProto, {"true"});
    (void)fs.SetAnnotation(
        "spec", kJsonSchema,
        {R"({"type":"structure","children":{"kind":{"name":"kind","type":"string"}}})"});
    fs.BoolVar(&flag, "async", false, "do not wait for the operation");
  });

  auto get = Leaf("get", "SHORT 2");
  get->AddFlagsBuilder([](Command& c) { c.Flags().StringVar(&sink, "id", "", ""); });

  auto list = Leaf("list", "SHORT 3");
  list->SetAnnotation(kDeprecated, "use search");
  list->SetAnnotation(kDeprecationDetails,
                      R"({"effectiveAt":"2027-01-01","descriptionCli":"use search"})");
  list->SetDeprecated("use search");
  list->AddFlagsBuilder([](Command& c) {
    c.Flags().StringVar(&sink, "filter", "", "a filter");
    (void)c.Flags().SetAnnotation("filter", kDeprecationDetails, {"use --query"});
  });

  auto secret = Leaf("secret", "a hidden command");
  secret->SetHidden(true);

  Command& disk_ref = *disk;
  disk->AddCommand(std::move(create));
  disk->AddCommand(std::move(get));
  disk->AddCommand(std::move(list));
  disk->AddCommand(std::move(secret));

  auto image = Group("image", nullptr);
  image->AddCommand(Leaf("list", "List images"));

  auto v1 = Group("v1", "version group");
  v1->AddCommand(Leaf("noop", "nothing"));

  compute->AddCommand(std::move(disk));
  compute->AddCommand(std::move(image));
  compute->AddCommand(std::move(v1));
  root->AddCommand(std::move(compute));
  root->AddCommand(aliasing::NewAlias(disk_ref, "disks"));

  auto inner = Group("inner", "internal commands");
  inner->AddCommand(Leaf("tool", "an internal tool"));
  root->AddCommand(std::move(inner));

  std::vector<Command*> stack{root.get()};
  while (!stack.empty()) {
    Command* c = stack.back();
    stack.pop_back();
    c->SetDisableAutoGenTag(true);
    for (const auto& child : c->Commands()) stack.push_back(child);
  }
  return root;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "docs-test-XXXXXX").string();
  path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace quorix::cli::docs::testing
