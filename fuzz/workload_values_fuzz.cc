// The parsers of AI workload flag texts (ports, volumes) and of the S3 shared
// configuration's INI files never crash or hang, and what the flag parsers accept they read
// the same again from the text they would write.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/commands/ai/values/ini.h"
#include "cli/commands/ai/values/port.h"
#include "cli/commands/ai/values/volume.h"

namespace {

using quorix::cli::ai::ParseIni;
using quorix::cli::ai::ParsePort;
using quorix::cli::ai::ParseVolume;
using quorix::cli::ai::Volume;

std::string VolumeText(const Volume& v) {
  if (!v.s3) return v.source + ":" + v.container_path + ":" + v.mode;
  std::string text = "s3://" + v.s3->bucket + ":" + v.container_path + ":" + v.mode;
  if (!v.s3->profile.empty()) text += ":" + v.s3->profile;
  if (!v.s3->keepcask_secret_selector.empty()) text += "@" + v.s3->keepcask_secret_selector;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto port = ParsePort(text)) {
    const std::string again = std::to_string(port->host_port) + ":" +
                              std::to_string(port->container_port) + "/" + port->protocol;
    auto reread = ParsePort(again);
    if (!reread || !(*reread == *port)) __builtin_trap();
  }
  if (auto volume = ParseVolume(text)) {
    auto reread = ParseVolume(VolumeText(*volume));
    if (!reread || !(*reread == *volume)) __builtin_trap();
  }
  (void)ParseIni(text, "fuzz");
  return 0;
}
