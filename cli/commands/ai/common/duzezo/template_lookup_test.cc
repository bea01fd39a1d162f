// The Duzezo templates: names and IDs both ways, and the global listing against the fake
// platform (filtering, pages, a repeated page token).
#include "cli/commands/ai/common/duzezo/template_lookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/commands/ai/common/duzezo/testing/duzezo_platform.h"
#include "cli/commands/ai/common/duzezo/testing/template_pages.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/applications/v1alpha1/vmapp_template_service.pb.h"

namespace quorix::cli::ai {
namespace {

namespace apps = ::quorix::applications::v1alpha1;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kTemplateList;
using testing::Template;
using testing::TemplatePage;

TEST(DuzezoTemplateIdTest, NamesResolveToIdsAndIdsPassUnchanged) {
  const std::string name65(65, 'a');
  struct Case {
    std::string argument;
    std::string id;  // empty: refused
  };
  for (const Case& c : std::vector<Case>{
           {"pytorch", "vmapptemplate-g00duzezo-pytorch"},
           {"jupyter-lab2", "vmapptemplate-g00duzezo-jupyter-lab2"},
           {"vmapptemplate-e00abc", "vmapptemplate-e00abc"},
           // Taken as an ID without any further check.
           {"vmapptemplate-", "vmapptemplate-"},
           {name65, "vmapptemplate-g00duzezo-" + name65},
           {"Jupyter", ""},
           {"-lead", ""},
           {"trail-", ""},
           {"dou--ble", ""},
           {"", ""},
           {std::string(66, 'a'), ""},
           {"under_score", ""},
       }) {
    SCOPED_TRACE(c.argument);
    auto id = ResolveDuzezoTemplateId(c.argument);
    if (!c.id.empty()) {
      ASSERT_THAT(id, IsOk());
      EXPECT_EQ(*id, c.id);
      continue;
    }
    ASSERT_FALSE(id);
    EXPECT_TRUE(id.error().Is<errors::InvalidArgumentError>());
    EXPECT_EQ(id.error().Message(), "invalid Duzezo template name \"" + c.argument +
                                        "\": weak id \"duzezo-" + c.argument + "\" is invalid");
  }
}

TEST(DuzezoTemplateNameTest, OnlyDuzezoTemplateIdsGiveAShortName) {
  struct Case {
    std::string id;
    std::string shown;
  };
  for (const Case& c : std::vector<Case>{
           {"vmapptemplate-g00duzezo-jupyter", "jupyter"},
           {"vmapptemplate-g00duzezo-a-b", "a-b"},
           {"vmapptemplate-g00other-jupyter", "vmapptemplate-g00other-jupyter"},
           {"vmapptemplate-e00duzezo-jupyter", "vmapptemplate-e00duzezo-jupyter"},
           {"vmapptemplate-g00duzezo-", "vmapptemplate-g00duzezo-"},
           {"vmapptemplate-g00duzezo-x--r1", "vmapptemplate-g00duzezo-x--r1"},
           {"computedisk-g00duzezo-jupyter", "computedisk-g00duzezo-jupyter"},
           {"not an id", "not an id"},
           {"", ""},
       }) {
    EXPECT_EQ(DuzezoTemplateName(c.id), c.shown) << c.id;
  }
}

class DuzezoTemplateListingTest : public testing::DuzezoPlatformTest {
 protected:
  std::shared_ptr<::vosdk::services::applications::v1alpha1::VmAppTemplateService> Client() {
    return ::vosdk::services::applications::v1alpha1::NewVmAppTemplateService(sdk_);
  }
};

TEST_F(DuzezoTemplateListingTest, ThreePagesInOrderWithOtherTemplatesLeftOut) {
  platform_->Respond(
      kTemplateList,
      TemplatePage({Template("vmapptemplate-g00duzezo-jupyter", "Jupyter", "Notebooks"),
                    Template("vmapptemplate-g00other-x", "Other", "")},
                   "p2"));
  platform_->Respond(
      kTemplateList,
      TemplatePage({Template("vmapptemplate-e00duzezo-y", "Regional", ""), apps::VmAppTemplate()},
                   "p3"));
  platform_->Respond(
      kTemplateList,
      TemplatePage({Template("vmapptemplate-g00duzezo-vscode", "VS Code", "An editor")}, ""));
  auto client = Client();
  auto listed = ListGlobalDuzezoTemplates({}, *client);
  ASSERT_THAT(listed, IsOk());
  std::vector<std::string> ids;
  for (const auto& t : *listed) ids.push_back(t.metadata().id());
  EXPECT_THAT(ids,
              ElementsAre("vmapptemplate-g00duzezo-jupyter", "vmapptemplate-g00duzezo-vscode"));

  auto calls = platform_->Calls(kTemplateList);
  ASSERT_EQ(calls.size(), 3u);
  std::vector<std::string> tokens;
  for (const auto& call : calls) {
    const auto& request = static_cast<const apps::ListVmAppTemplatesRequest&>(*call.request);
    EXPECT_EQ(request.kind(), "duzezo");
    EXPECT_TRUE(request.global_only());
    EXPECT_EQ(request.page_size(), 0);
    EXPECT_THAT(request.search(), IsEmpty());
    // The client fills the parent from the profile.
    EXPECT_EQ(request.parent_id(), testing::kProject);
    tokens.push_back(request.page_token());
  }
  EXPECT_THAT(tokens, ElementsAre("", "p2", "p3"));
}

TEST_F(DuzezoTemplateListingTest, ARepeatedPageTokenEndsTheListing) {
  platform_->Respond(kTemplateList,
                     TemplatePage({Template("vmapptemplate-g00duzezo-a", "A", "")}, "p2"));
  platform_->Respond(kTemplateList,
                     TemplatePage({Template("vmapptemplate-g00duzezo-b", "B", "")}, "p2"),
                     fakeplatform::FakePlatform::kAlways);
  auto client = Client();
  auto listed = ListGlobalDuzezoTemplates({}, *client);
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().Is<errors::InternalError>());
  EXPECT_THAT(listed.error().Message(), HasSubstr("repeated the page token \"p2\""));
  EXPECT_EQ(platform_->Calls(kTemplateList).size(), 2u);
}

}  // namespace
}  // namespace quorix::cli::ai
