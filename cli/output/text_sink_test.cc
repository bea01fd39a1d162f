#include "cli/output/text_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "cli/output/json_writer.h"
#include "cli/output/yaml_writer.h"

namespace quorix::cli::io {
namespace {

// A list of `n` texts, written to `sink`.
void WriteList(ValueSink& sink, int n) {
  sink.BeginArray(n);
  for (int i = 0; i < n; ++i) sink.String("item-" + std::to_string(i));
  sink.EndArray();
}

struct Writer {
  const char* name;
  std::function<std::unique_ptr<TextSink>(std::string*)> make;
};

const Writer kWriters[] = {
    {"json", [](std::string* out) { return std::make_unique<JsonWriter>(out, 2); }},
    {"yaml", [](std::string* out) { return std::make_unique<YamlWriter>(out, 2); }},
};

// Streamed in small pieces, the stream gets the text a writer builds whole, and the
// string never holds much more than a piece of it.
TEST(TextSinkTest, StreamedTextIsTheWholeTextInPieces) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    std::string whole;
    WriteList(*w.make(&whole), 200);

    std::string buffer;
    std::ostringstream stream;
    auto sink = w.make(&buffer);
    sink->StreamTo(&stream, 64);
    size_t largest = 0;
    sink->BeginArray(200);
    for (int i = 0; i < 200; ++i) {
      sink->String("item-" + std::to_string(i));
      largest = std::max(largest, buffer.size());
    }
    sink->EndArray();
    ASSERT_TRUE(sink->Flush());
    EXPECT_EQ(stream.str(), whole);
    EXPECT_TRUE(buffer.empty());
    EXPECT_LT(largest, 64u + 32u);
  }
}

// A stream that fails is reported by Flush; without a stream the text stays in the string.
TEST(TextSinkTest, FlushTellsAFailedStreamAndKeepsTextWithoutOne) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    std::string buffer;
    std::ostringstream stream;
    stream.setstate(std::ios::badbit);
    auto sink = w.make(&buffer);
    sink->StreamTo(&stream);
    WriteList(*sink, 3);
    EXPECT_FALSE(sink->Flush());

    std::string kept;
    auto unstreamed = w.make(&kept);
    WriteList(*unstreamed, 3);
    EXPECT_TRUE(unstreamed->Flush());
    EXPECT_NE(kept.find("item-2"), std::string::npos);
  }
}

}  // namespace
}  // namespace quorix::cli::io
