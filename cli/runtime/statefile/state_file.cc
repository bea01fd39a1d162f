#include "cli/runtime/statefile/state_file.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <ctime>

#include "vosdk/config/fileutil/file_io.h"
#include "vosdk/config/paths/paths.h"

namespace quorix::cli::statefile {

namespace fileutil = vosdk::config::fileutil;
namespace paths = vosdk::config::paths;

Result<std::string> Path(std::string_view name) {
  auto dir = paths::GetAbsoluteDefaultConfigDir();
  if (!dir) return Fail(dir.error());
  return paths::JoinPath(*dir, name);
}

Status Write(const std::string& path, std::string_view text, mode_t new_mode) {
  if (Status made = fileutil::MakeDirs(fileutil::DirName(path), 0755); !made) return made;
  mode_t mode = new_mode;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  return fileutil::WriteFileAtomic(path, text, mode);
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
