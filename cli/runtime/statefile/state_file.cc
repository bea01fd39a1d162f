#include "cli/runtime/statefile/state_file.h"

#include <fmt/format.h>

#include <ctime>

#include "base/environment.h"
#include "base/fs/paths.h"

namespace quorix::cli::statefile {

Result<std::string> Path(std::string_view name) {
  // The state files are the process's, written beside a run (the version check's thread,
  // the feedback line, the self-update): in the home of the environment the entry
  // installed.
  auto dir = quorix::fs::GetAbsoluteDefaultConfigDir(ProcessEnvironment());
  if (!dir) return Fail(dir.error());
  return quorix::fs::JoinPath(*dir, name);
}

Status Update(const std::string& path, const Change& change, mode_t new_mode) {
  return quorix::fs::RewriteFile(path, change,
                                 {.what = "state file",
                                  .kind = quorix::fs::kStateFile,
                                  .new_mode = new_mode,
                                  .keep_mode = true,
                                  .make_dirs = 0755,
                                  .on_error = nullptr});
}

Status Write(const std::string& path, std::string_view text, mode_t new_mode) {
  return Update(
      path,
      [text](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
        return std::string(text);
      },
      new_mode);
}

std::string FormatLocalTime(Timestamp t) {
  const std::time_t secs =
      std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(t));
  std::tm local{};
  long offset = 0;
  if (::localtime_r(&secs, &local) != nullptr) offset = local.tm_gmtoff;
  std::string text = FormatRFC3339(t + std::chrono::seconds(offset), TimePrecision::kNano);
  if (offset == 0) return text;
  text.pop_back();  // the "Z" of UTC
  const char sign = offset < 0 ? '-' : '+';
  const long a = offset < 0 ? -offset : offset;
  return text + fmt::format("{}{:02}:{:02}", sign, a / 3600, (a % 3600) / 60);
}

Timestamp Now() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

}  // namespace quorix::cli::statefile
