// Every update command of the program's tree (the generated commands over a method that
// sends a reset mask: Update, and the schema's other updaters) run through the real binary
// against the fake platform in patch mode, with input that empties a map and a list of its
// request: both fields are leaves of the Update's X-ResetMask, so the service clears them,
// and no other call of the run (the operation's polls, the read of the updated resource, a
// current-resource read) carries a reset mask.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "proto/descriptors.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/treecoverage/tree_records.h"
#include "vosdk/proto/fieldmask/mask/field_path.h"
#include "vosdk/proto/fieldmask/mask/parse.h"
#include "vosdk/services/schema/method_marks.h"

namespace quorix::testing::update_masks {
namespace {

namespace pb = google::protobuf;
namespace schema = vosdk::services::schema;
namespace mask = vosdk::fieldmask::mask;

constexpr char kProject[] = "project-e00tree0001";

using Path = std::vector<std::string>;

// The first field of `type`, depth first in declaration order, that `wanted` accepts,
// reached through singular message fields outside real oneofs (an emptied field must not
// choose a oneof's member); none past a few levels or through a type already on the way.
std::optional<Path> FindField(const pb::Descriptor& type,
                              bool (*wanted)(const pb::FieldDescriptor&),
                              std::set<const pb::Descriptor*>& on_way) {
  if (on_way.size() > 5 || !on_way.insert(&type).second) return std::nullopt;
  std::optional<Path> found;
  for (int i = 0; i < type.field_count() && !found; ++i) {
    const pb::FieldDescriptor& f = *type.field(i);
    if (f.real_containing_oneof() != nullptr || f.options().deprecated()) continue;
    if (wanted(f)) {
      found = Path{f.name()};
    } else if (!f.is_repeated() && f.message_type() != nullptr) {
      if (auto below = FindField(*f.message_type(), wanted, on_way)) {
        below->insert(below->begin(), f.name());
        found = std::move(below);
      }
    }
  }
  on_way.erase(&type);
  return found;
}

bool IsMap(const pb::FieldDescriptor& f) { return f.is_map(); }
bool IsList(const pb::FieldDescriptor& f) { return f.is_repeated() && !f.is_map(); }

// `document` with `value` at `path`.
void Put(nlohmann::json& document, const Path& path, nlohmann::json value) {
  nlohmann::json* at = &document;
  for (const std::string& key : path) at = &(*at)[key];
  *at = std::move(value);
}

std::string Text(const Path& path) {
  std::string text;
  for (const std::string& key : path) text += (text.empty() ? "" : ".") + key;
  return text;
}

// What the method's name of a command's method path is ("/pkg.Service/Update" → Update).
const pb::MethodDescriptor* MethodOf(const std::string& method_path) {
  const size_t slash = method_path.rfind('/');
  if (slash == std::string::npos || slash == 0) return nullptr;
  return pb::DescriptorPool::generated_pool()->FindMethodByName(
      method_path.substr(1, slash - 1) + "." + method_path.substr(slash + 1));
}

class TreeUpdateMasksTest : public e2e::FakePlatformTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ProgramTree().read); }

  void SetUp() override {
    quorix::proto::EnsureSchemaDescriptors();
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->SetOperationPolls(1);  // one poll each: the wait's calls are seen too
  }

  // Stores a resource of the service's type with `id`, so that the update finds it.
  void StoreResource(const pb::ServiceDescriptor& service, const std::string& id) {
    const pb::Descriptor* type = schema::ResourceType(service);
    if (type == nullptr) return;
    std::unique_ptr<pb::Message> resource(
        pb::MessageFactory::generated_factory()->GetPrototype(type)->New());
    const pb::FieldDescriptor* md = type->FindFieldByName("metadata");
    if (md == nullptr || md->message_type() == nullptr) return;
    pb::Message* metadata = resource->GetReflection()->MutableMessage(resource.get(), md);
    const pb::Reflection* r = metadata->GetReflection();
    r->SetString(metadata, metadata->GetDescriptor()->FindFieldByName("id"), id);
    r->SetString(metadata, metadata->GetDescriptor()->FindFieldByName("parent_id"), kProject);
    platform_->Put(*resource);
  }
};

TEST_F(TreeUpdateMasksTest, APatchThatEmptiesAMapOrAListClearsItAndOnlyTheUpdateCarriesTheMask) {
  int updates = 0;
  int maps = 0;
  int lists = 0;
  for (const auto& [path, method_path] : ProgramTree().methods) {
    const pb::MethodDescriptor* method = MethodOf(method_path);
    ASSERT_NE(method, nullptr) << path << ": " << method_path;
    if (!schema::DecideMarks(*method).Has(schema::kResetMask)) continue;
    // The edits call the Update too, with a mask of their own making: only the updates.
    const std::vector<std::string> words = PathWords(path);
    if (!words.back().starts_with("update")) continue;
    SCOPED_TRACE(path);
    ++updates;
    const pb::Descriptor& request = *method->input_type();
    std::set<const pb::Descriptor*> on_way;
    const std::optional<Path> map = FindField(request, IsMap, on_way);
    const std::optional<Path> list = FindField(request, IsList, on_way);
    if (!map && !list) continue;

    nlohmann::json document = nlohmann::json::object();
    const bool names_resource = request.FindFieldByName("metadata") != nullptr;
    const std::string id = "probe-e00update0" + std::to_string(updates);
    if (names_resource) {
      Put(document, {"metadata", "id"}, id);
      StoreResource(*method->service(), id);
    }
    if (map) Put(document, *map, nlohmann::json::object());
    if (list) Put(document, *list, nlohmann::json::array());

    platform_->ClearCalls();
    e2e::RunResult r = cli_.Run(e2e::Words(words, {document.dump(), "--patch", "--format", "json"}),
                                "", std::chrono::seconds(30));
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(method_path);
    ASSERT_EQ(calls.size(), 1u) << "exit " << r.exit_code << "\n" << r.err;
    const std::vector<std::string_view> sent = calls[0].metadata.Get("x-resetmask");
    ASSERT_EQ(sent.size(), 1u);
    auto reset = mask::Parse(sent[0]);
    ASSERT_TRUE(reset.has_value()) << sent[0];
    for (const std::optional<Path>* emptied : {&map, &list}) {
      if (!*emptied) continue;
      const auto [matches, final] = mask::FieldPath(**emptied).MatchesResetMaskFinal(&*reset);
      EXPECT_TRUE(matches && final) << Text(**emptied) << " is no leaf of " << sent[0];
    }
    maps += map ? 1 : 0;
    lists += list ? 1 : 0;

    // Where the update went through, its reads came after it: none carries the mask.
    if (names_resource && schema::ResourceType(*method->service()) != nullptr) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
    }
    for (const fakeplatform::RecordedCall& call : platform_->Calls()) {
      if (call.method == method_path || call.method.ends_with("/PreflightCheck")) continue;
      EXPECT_TRUE(call.metadata.Get("x-resetmask").empty()) << call.method;
    }
  }
  // The walk met the tree's updates, most of them with labels and many with a list.
  EXPECT_GT(updates, 45);
  EXPECT_GT(maps, 45);
  EXPECT_GT(lists, 10);
}

}  // namespace
}  // namespace quorix::testing::update_masks
