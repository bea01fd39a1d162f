#include "cli/commands/profile/tenant_project.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "cli/app/deps/deps.h"
#include "cli/core/command_run.h"
#include "cli/core/run_record.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/prompts.h"
#include "cli/terminal/interactive/spinner.h"
#include "cli/terminal/interactive/term/style.h"
#include "cli/terminal/interactive/widget.h"
#include "vosdk/services/quorix/iam/v2/services.h"

namespace quorix::cli::profile {
namespace {

namespace v2 = ::quorix::iam::v2;
using vosdk::conn::CallContext;

constexpr char kTenantLabel[] = "Choose Tenant ID to use as a default";
constexpr char kProjectLabel[] = "Choose Project ID (parent-id) to use as a default";

Error AsInternal(Error e) { return Error::Of(errors::InternalError{}, std::move(e)); }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Stops the spinner on every way out.
class SpinnerScope {
 public:
  SpinnerScope(const CommandRun& cmd, std::string suffix)
      : stop_(interactive::StartSpinner(RunRecordOf(cmd.GetContext()),
                                        {interactive::WithSpinnerWriter(cmd.OutOrStdout()),
                                         interactive::WithSpinnerHiddenCursor(false),
                                         interactive::WithSpinnerSuffix(std::move(suffix))})) {}
  ~SpinnerScope() { Stop(); }
  void Stop() {
    if (stop_) stop_();
  }

 private:
  std::function<void()> stop_;
};

bool UsableTenant(const v2::Tenant& t) {
  if (!t.has_status()) return false;
  switch (t.status().tenant_state()) {
    case v2::TenantStatus::CREATING:
    case v2::TenantStatus::ACTIVE:
    case v2::TenantStatus::CREATED:
    case v2::TenantStatus::ACTIVATING:
      return true;
    default:
      return false;
  }
}

bool UsableProject(const v2::Project& p) {
  switch (p.status().project_state()) {
    case v2::ProjectStatus::CREATING:
    case v2::ProjectStatus::ACTIVE:
    case v2::ProjectStatus::CREATED:
    case v2::ProjectStatus::ACTIVATING:
      return true;
    default:
      return false;
  }
}

// The current entry first, the others by name.
template <typename T>
void SortCurrentFirst(std::vector<T>& items, std::string_view current_id) {
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
    const bool a_current = a.metadata().id() == current_id;
    const bool b_current = b.metadata().id() == current_id;
    if (a_current != b_current) return a_current;
    return a.metadata().name() < b.metadata().name();
  });
}

// Every project of `parent`; what came before a failure is kept in `out`.
Status ListProjectsOf(const CallContext& ctx, const std::shared_ptr<vosdk::SDK>& sdk,
                      std::string_view parent, std::vector<v2::Project>& out) {
  v2::ListProjectsRequest request;
  request.set_parent_id(std::string(parent));
  std::optional<Error> failure;
  vosdk::services::iam::v2::Services(sdk)
      .Project()
      ->Filter(ctx, request, {})
      .Run([&](const v2::Project* item, const Error* err) {
        if (err != nullptr) {
          failure = *err;
          return false;
        }
        out.push_back(*item);
        return true;
      });
  if (failure) return Fail(*failure);
  return Ok();
}

term::DisplayText CurrentMark(bool color) {
  return " [" + term::DisplayText::Painted(color, "current", {term::kCyan}) + "]";
}

term::DisplayText ProjectIDByLabel(const std::string& id, bool color, const char* label) {
  return term::DisplayText::Painted(color, std::string(label) + ":", {term::kFaint}) + " " + id;
}

Result<std::string> ChooseTenantID(const CommandRun& cmd, const std::vector<v2::Tenant>& tenants,
                                   std::string_view current) {
  std::vector<TenantChoice> entries = TenantChoices(tenants, current);
  const bool color = interactive::WidgetColor(io::StylingOf(cmd), cmd.OutOrStdout());
  interactive::SelectTemplates templates{
      .title = [](bool) { return term::DisplayText(std::string(kTenantLabel) + ": "); },
      .selected = [&](size_t i,
                      bool c) { return ProjectIDByLabel(entries[i].id, c, kTenantLabel); },
      .row = [&](size_t i) { return TenantRow(entries[i], color); },
  };
  auto chosen = interactive::SelectItemWithOptions(
      cmd, kTenantLabel, entries.size(), templates,
      [&](std::string_view input, size_t i) { return TenantMatches(entries[i], input); });
  if (!chosen) return Fail(AsInternal(chosen.error()));
  return entries[*chosen].id;
}

Result<std::string> ChooseParentID(const CommandRun& cmd, const std::vector<v2::Project>& projects,
                                   bool same_tenant, std::string_view current) {
  std::vector<ProjectChoice> entries = ProjectChoices(projects, same_tenant, current);
  const bool color = interactive::WidgetColor(io::StylingOf(cmd), cmd.OutOrStdout());
  interactive::SelectTemplates templates{
      .title = [](bool) { return term::DisplayText(std::string(kProjectLabel) + ": "); },
      .selected = [&](size_t i,
                      bool c) { return ProjectIDByLabel(entries[i].id, c, kProjectLabel); },
      .row = [&](size_t i) { return ProjectRow(entries[i], color); },
  };
  auto chosen = interactive::SelectItemWithOptions(
      cmd, kProjectLabel, entries.size(), templates,
      [&](std::string_view input, size_t i) { return ProjectMatches(entries[i], input); });
  if (!chosen) return Fail(AsInternal(chosen.error()));
  return entries[*chosen].id;
}

}  // namespace

Result<std::vector<v2::Tenant>> GetAvailableTenants(const CallContext& ctx, const CommandRun& cmd,
                                                    const std::shared_ptr<vosdk::SDK>& sdk,
                                                    std::string_view current_tenant_id) {
  SpinnerScope spinner(cmd, " discovering available tenants");
  std::vector<v2::Tenant> tenants;
  std::optional<Error> failure;
  vosdk::services::iam::v2::Services(sdk)
      .Tenant()
      ->Filter(ctx, v2::ListTenantsRequest(), {})
      .Run([&](const v2::Tenant* item, const Error* err) {
        if (err != nullptr) {
          failure = *err;
          return false;
        }
        if (UsableTenant(*item)) tenants.push_back(*item);
        return true;
      });
  spinner.Stop();
  if (failure) return Fail(Error::Of(errors::ExtraCallError{}, *failure));
  SortCurrentFirst(tenants, current_tenant_id);
  return tenants;
}

Result<std::vector<v2::Project>> GetAvailableProjects(const CallContext& ctx, const CommandRun& cmd,
                                                      const std::shared_ptr<vosdk::SDK>& sdk,
                                                      const std::vector<v2::Tenant>& tenants,
                                                      std::string_view tenant_id,
                                                      std::string_view current_parent_id) {
  SpinnerScope spinner(cmd, " discovering available projects");
  std::vector<v2::Project> listed;
  if (!tenant_id.empty()) {
    if (Status s = ListProjectsOf(ctx, sdk, tenant_id, listed); !s) {
      return Fail(Error::Of(errors::ExtraCallError{}, s.error()));
    }
  } else {
    // A tenant whose listing fails adds what it gave before; the next one follows.
    for (const v2::Tenant& t : tenants) (void)ListProjectsOf(ctx, sdk, t.metadata().id(), listed);
  }
  spinner.Stop();
  std::vector<v2::Project> projects;
  for (v2::Project& p : listed) {
    if (UsableProject(p)) projects.push_back(std::move(p));
  }
  SortCurrentFirst(projects, current_parent_id);
  return projects;
}

std::vector<TenantChoice> TenantChoices(const std::vector<v2::Tenant>& tenants,
                                        std::string_view current) {
  std::vector<TenantChoice> entries;
  bool any_current = false;
  for (const v2::Tenant& t : tenants) {
    const bool is_current = t.metadata().id() == current;
    any_current = any_current || is_current;
    entries.push_back({t.metadata().id(), t.metadata().name(), is_current});
  }
  if (!current.empty() && !any_current) {
    entries.insert(entries.begin(), TenantChoice{std::string(current), "", true});
  }
  return entries;
}

std::vector<ProjectChoice> ProjectChoices(const std::vector<v2::Project>& projects,
                                          bool same_tenant, std::string_view current) {
  std::vector<ProjectChoice> entries;
  bool any_current = false;
  for (const v2::Project& p : projects) {
    const bool is_current = p.metadata().id() == current;
    any_current = any_current || is_current;
    entries.push_back(
        {p.metadata().id(), p.metadata().name(), p.has_spec() ? p.spec().region() : std::string(),
         Lower(v2::ProjectStatus::ProjectState_Name(p.status().project_state())), is_current});
  }
  if (same_tenant && !current.empty() && !any_current) {
    ProjectChoice front;
    front.id = std::string(current);
    front.current = true;
    entries.insert(entries.begin(), std::move(front));
  }
  return entries;
}

bool TenantMatches(const TenantChoice& e, std::string_view input) {
  const std::string typed = Lower(input);
  return Contains(Lower(e.id), typed) || Contains(e.name, typed) ||
         (e.current && Contains("current", typed));
}

bool ProjectMatches(const ProjectChoice& e, std::string_view input) {
  const std::string typed = Lower(input);
  return Contains(Lower(e.id), typed) || Contains(e.name, typed) || Contains(e.region, typed) ||
         Contains(e.state, typed) || (e.current && Contains("current", typed));
}

term::DisplayText TenantRow(const TenantChoice& e, bool color) {
  term::DisplayText row = e.id + term::DisplayText::Painted(color, " | ", {term::kFaint}) + e.name;
  if (e.current) row += CurrentMark(color);
  return row;
}

term::DisplayText ProjectRow(const ProjectChoice& e, bool color) {
  term::DisplayText row =
      e.id + term::DisplayText::Painted(color, " | ", {term::kFaint}) + e.name + " ";
  if (e.region.empty() && e.state.empty()) return row;
  row += "(";
  if (!e.region.empty()) {
    row += "region=" + term::DisplayText::Painted(color, e.region, {term::kCyan});
    if (!e.state.empty()) row += ", ";
  }
  if (!e.state.empty()) row += "state=" + term::DisplayText::Painted(color, e.state, {term::kCyan});
  row += ")";
  if (e.current) row += CurrentMark(color);
  return row;
}

Status ChooseTenantAndProject(const CommandRun& cmd, const std::shared_ptr<vosdk::SDK>& sdk,
                              bool update, config::Profile& profile) {
  const CallContext ctx = RunCallContext(cmd.GetContext());
  const std::string current_tenant = profile.tenant_id;
  std::vector<v2::Tenant> tenants;
  if (current_tenant.empty() || update) {
    auto listed = GetAvailableTenants(ctx, cmd, sdk, current_tenant);
    if (!listed) {
      io::PrintWarnCMD(cmd, "Failed to fetch available tenants: " + listed.error().Message());
    } else {
      tenants = std::move(*listed);
    }
    if (!tenants.empty()) {
      auto id = ChooseTenantID(cmd, tenants, current_tenant);
      if (!id) return Fail(id.error());
      profile.tenant_id = *id;
    } else {
      auto id = interactive::InputString(cmd, "Set Tenant ID", current_tenant);
      if (!id) return Fail(AsInternal(id.error()));
      profile.tenant_id = *id;
    }
  }

  const std::string current_parent = profile.parent_id;
  if (!current_parent.empty() && !update) return Ok();
  std::vector<v2::Project> projects;
  auto listed = GetAvailableProjects(ctx, cmd, sdk, tenants, profile.tenant_id, current_parent);
  if (!listed) {
    io::PrintWarnCMD(cmd, "Failed to fetch available projects: " + listed.error().Message());
  } else {
    projects = std::move(*listed);
  }
  if (!projects.empty()) {
    auto id = ChooseParentID(cmd, projects, profile.tenant_id == current_tenant, current_parent);
    if (!id) return Fail(id.error());
    profile.parent_id = *id;
  } else {
    auto id = interactive::InputString(cmd, "Set Parent ID", current_parent);
    if (!id) return Fail(AsInternal(id.error()));
    profile.parent_id = *id;
  }
  return Ok();
}

}  // namespace quorix::cli::profile
