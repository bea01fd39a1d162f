// Patching, reset masks and filtering over a list response of N IAM service accounts:
// the shape of `update` over a file and of `table` output of a long listing. Linear in N.
#include <benchmark/benchmark.h>

#include <string>

#include "quorix/iam/v1/service_account_service.pb.h"
#include "vosdk/proto/fieldmask/mask/parse.h"
#include "vosdk/proto/fieldmask/protobuf/filter.h"
#include "vosdk/proto/fieldmask/protobuf/patch.h"
#include "vosdk/proto/fieldmask/protobuf/reset_mask.h"

namespace vosdk::fieldmask::protobuf {
namespace {

using ::quorix::iam::v1::ListServiceAccountResponse;

ListServiceAccountResponse Accounts(int n, std::string_view tag) {
  ListServiceAccountResponse out;
  for (int i = 0; i < n; ++i) {
    auto* sa = out.add_items();
    auto* md = sa->mutable_metadata();
    md->set_id("serviceaccount-e00" + std::to_string(i));
    md->set_parent_id("project-e00abc");
    md->set_name(std::string(tag) + "-" + std::to_string(i));
    md->set_resource_version(i);
    md->mutable_created_at()->set_seconds(1700000000 + i);
    (*md->mutable_labels())["team"] = std::string(tag);
    (*md->mutable_labels())["index"] = std::to_string(i);
    sa->mutable_spec()->set_description("account " + std::to_string(i));
    sa->mutable_status()->set_active(i % 2 == 0);
  }
  return out;
}

void BM_PatchList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const ListServiceAccountResponse data = Accounts(n, "old");
  const ListServiceAccountResponse patch = Accounts(n, "new");
  const mask::Mask reset = *mask::Parse("items.*.(metadata.labels,spec.description)");
  for (auto _ : state) {
    state.PauseTiming();
    ListServiceAccountResponse d = data;
    state.ResumeTiming();
    auto r = PatchWithResetMask(&d, patch, &reset);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PatchList)->Arg(100)->Arg(1000)->Arg(10000);

void BM_ResetMaskFromList(benchmark::State& state) {
  const ListServiceAccountResponse data = Accounts(static_cast<int>(state.range(0)), "x");
  for (auto _ : state) {
    auto m = ResetMaskFromMessage(data);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResetMaskFromList)->Arg(100)->Arg(1000)->Arg(10000);

void BM_FilterList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const ListServiceAccountResponse data = Accounts(n, "x");
  const mask::Mask select = *mask::Parse("items.*.(metadata.(id,name),status.active)");
  for (auto _ : state) {
    state.PauseTiming();
    ListServiceAccountResponse d = data;
    state.ResumeTiming();
    auto r = FilterWithSelectMaskAndReduceLists(&d, &select, true);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FilterList)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace vosdk::fieldmask::protobuf
