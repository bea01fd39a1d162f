#include "cli/output/testing/test_messages.h"

#include <cmath>
#include <limits>

namespace quorix::cli::io::testmsg {

using quorix::cli::iotest::Everything;

Everything FullEverything() {
  Everything m;
  m.set_text("a <b> & \"c\"");
  m.set_i32(-7);
  m.set_i64(-9007199254740993);
  m.set_u32(4000000000u);
  m.set_u64(18446744073709551615u);
  m.set_s32(-1);
  m.set_s64(5);
  m.set_f32(7);
  m.set_f64(8);
  m.set_sf32(-9);
  m.set_sf64(-10);
  m.set_flt(0.1f);
  m.set_dbl(1e21);
  m.set_flag(true);
  m.set_raw("\x00\x01\xfe\xff", 4);
  m.set_color(quorix::cli::iotest::DARK_BLUE);
  m.set_maybe("");
  m.add_tags("x");
  m.add_tags("yes");
  m.add_big_numbers(1);
  m.add_big_numbers(-2);
  m.add_colors(quorix::cli::iotest::RED);
  m.add_colors(static_cast<quorix::cli::iotest::Color>(42));
  auto* inner = m.add_inners();
  inner->set_name("first");
  m.add_inners()->set_count(2);
  (*m.mutable_labels())["b"] = "2";
  (*m.mutable_labels())["a"] = "1";
  (*m.mutable_by_number())[10].set_name("ten");
  (*m.mutable_by_number())[-1].set_count(1);
  (*m.mutable_by_flag())[true] = "t";
  (*m.mutable_by_flag())[false] = "f";
  m.mutable_inner()->set_name("in");
  m.set_choice_text("picked");
  m.mutable_at()->set_seconds(1714557600);
  m.mutable_at()->set_nanos(500000000);
  m.mutable_took()->set_seconds(-1);
  m.mutable_took()->set_nanos(-500000);
  quorix::cli::iotest::Inner packed;
  packed.set_name("packed");
  m.mutable_any()->PackFrom(packed);
  auto& doc = *m.mutable_doc()->mutable_fields();
  doc["n"].set_number_value(1.5);
  doc["s"].set_string_value("t");
  doc["z"].set_null_value(google::protobuf::NULL_VALUE);
  doc["l"].mutable_list_value()->add_values()->set_bool_value(true);
  m.mutable_value()->set_number_value(3);
  m.mutable_list()->add_values()->set_string_value("v");
  m.mutable_wrapped_i64()->set_value(64);
  m.mutable_wrapped_text()->set_value("");
  m.mutable_wrapped_flag()->set_value(false);
  m.mutable_paths()->add_paths("spec.size_bytes");
  m.mutable_paths()->add_paths("metadata");
  m.mutable_nothing();
  m.mutable_tree()->set_value("root");
  m.mutable_tree()->mutable_child()->set_value("leaf");
  m.add_times()->set_seconds(0);
  m.add_times()->set_seconds(86400);
  m.add_ratios(0.25);
  m.add_ratios(-3);
  m.add_weights(0.1f);
  m.add_blobs("hi");
  return m;
}

quorix::cli::iotest::Resource SampleResource(std::string_view id, std::string_view name) {
  quorix::cli::iotest::Resource r;
  auto* md = r.mutable_metadata();
  md->set_id(std::string(id));
  md->set_parent_id("project-e00");
  md->set_name(std::string(name));
  md->set_resource_version(3);
  md->mutable_created_at()->set_seconds(1714557600);
  md->mutable_updated_at()->set_seconds(1714561200);
  (*md->mutable_labels())["env"] = "prod";
  auto* spec = r.mutable_spec();
  spec->set_description("data disk");
  spec->set_size_bytes(1073741824);
  spec->set_color(quorix::cli::iotest::RED);
  spec->add_zones("a");
  spec->set_url("https://example.test/image");
  r.mutable_status()->set_state("READY");
  r.mutable_status()->set_ready(1);
  return r;
}

}  // namespace quorix::cli::io::testmsg
