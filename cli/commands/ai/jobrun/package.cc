#include "cli/commands/ai/jobrun/package.h"

#include <unistd.h>

#include <utility>

namespace quorix::cli::ai {

RunPackage::RunPackage(RunPackage&& other) noexcept
    : injects(std::move(other.injects)),
      container_command(std::move(other.container_command)),
      entry(std::move(other.entry)),
      files(std::move(other.files)),
      compressed_bytes(std::exchange(other.compressed_bytes, 0)),
      warnings(std::move(other.warnings)),
      temporary_files_(std::exchange(other.temporary_files_, {})) {}

RunPackage& RunPackage::operator=(RunPackage&& other) noexcept {
  if (this != &other) {
    injects = std::move(other.injects);
    container_command = std::move(other.container_command);
    entry = std::move(other.entry);
    files = std::move(other.files);
    compressed_bytes = std::exchange(other.compressed_bytes, 0);
    warnings = std::move(other.warnings);
    temporary_files_ = std::exchange(other.temporary_files_, {});
  }
  return *this;
}

void RunPackage::Cleanup() {
  for (const std::string& path : temporary_files_) unlink(path.c_str());
  temporary_files_.clear();
}

Status PackageScript(const std::string& /*root*/, const std::string& /*entry*/, RunPackage* /*out*/,
                     const PackageSettings& /*settings*/) {
  return Fail("packaging is not built yet");
}

std::string LargestFilesHint(const std::vector<PackedFile>& /*files*/, size_t /*n*/) { return ""; }

std::string RunnerScript(const std::string& /*entry*/) { return ""; }

}  // namespace quorix::cli::ai
