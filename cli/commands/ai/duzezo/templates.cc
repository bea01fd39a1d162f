#include "cli/commands/ai/duzezo/templates.h"

#include <fmt/format.h>

#include <utility>

#include "base/error.h"
#include "base/text.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/ai/common/format_given.h"
#include "cli/commands/ai/display/section.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

namespace apps = ::quorix::applications::v1alpha1;

}  // namespace

Status WriteDuzezoTemplateTable(std::ostream& out, std::span<const apps::VmAppTemplate> templates) {
  TabAligner table = Aligned(out);
  table << "Name\tDisplay Name\tDescription\n";
  for (const apps::VmAppTemplate& t : templates) {
    table << fmt::format("{}\t{}\t{}\n", DuzezoTemplateName(t.metadata().id()), t.metadata().name(),
                         t.status().description());
  }
  return table.Flush();
}

Status RunDuzezoTemplateList(const TemplateListDeps& deps) {
  if (deps.client == nullptr)
    return Fail(errors::NewInternalError(Error("SDK is not initialized")));
  auto templates = ListGlobalDuzezoTemplates(deps.ctx, *deps.client);
  if (!templates) return Fail(std::move(templates).error());
  if (deps.format != nullptr) {
    apps::ListVmAppTemplatesResponse response;
    for (apps::VmAppTemplate& t : *templates) *response.add_items() = std::move(t);
    auto text = io::MarshalOutput(response, /*emit_unpopulated=*/false, *deps.format);
    if (!text) return Fail(std::move(text).error());
    *deps.out << *text;
    return Ok();
  }
  if (templates->empty()) {
    *deps.err << "No Duzezo templates\n";
    return Ok();
  }
  return WriteDuzezoTemplateTable(*deps.out, *templates);
}

std::unique_ptr<Command> DuzezoTemplateCmd() {
  auto list = std::make_unique<Command>("list");
  list->SetAnnotation(kApiCalls, "quorix.applications.v1alpha1.VmAppTemplateService");
  list->SetShort("Lists available global Duzezo templates.");
  list->SetArgsValidator(NoArgs);
  list->SetRun(RunWithDeps([](CommandRun& c, Args, const Deps& deps) -> Status {
    TemplateListDeps d;
    if (deps.sdk != nullptr) {
      d.client = ::vosdk::services::applications::v1alpha1::NewVmAppTemplateService(deps.sdk);
    }
    d.ctx = RunCallContext(c.GetContext());
    d.format = GivenFormat(c, deps.globals.format);
    d.out = &c.OutOrStdout();
    d.err = &c.ErrOrStderr();
    return RunDuzezoTemplateList(d);
  }));

  auto group = std::make_unique<Command>("template");
  group->SetShort("Manages Duzezo templates.");
  group->SetArgsValidator(NoArgs);
  group->SetRun([](CommandRun& c, Args) { return c.Help(); });
  group->AddCommand(std::move(list));
  return group;
}

}  // namespace quorix::cli::ai
