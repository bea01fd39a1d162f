// A temporary home directory for one test: HOME points at a fresh directory while the
// object lives, then HOME is restored and the directory removed.
//
//   TempHome home;
//   WriteFile(home.Path(".quorix/config.yaml"), "profiles: {}\n");
#ifndef QUORIX_VOSDK_CONFIG_TESTING_TEMP_HOME_H_
#define QUORIX_VOSDK_CONFIG_TESTING_TEMP_HOME_H_

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace vosdk::config::testing {

/// Sets HOME to a new temporary directory for its lifetime.
class TempHome {
 public:
  TempHome() {
    if (const char* old = std::getenv("HOME")) old_home_ = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "quorix-home-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    setenv("HOME", dir_.c_str(), 1);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  ~TempHome() {
    if (old_home_) {
      setenv("HOME", old_home_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  /// The home directory.
  const std::string& Dir() const { return dir_; }
  /// `relative` inside the home directory.
  std::string Path(std::string_view relative) const { return dir_ + "/" + std::string(relative); }

 private:
  std::string dir_;
  std::optional<std::string> old_home_;
};

/// Sets an environment variable for its lifetime (unset when `value` is null), then
/// restores the old value.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

/// Writes `content` to `path`, creating the missing directories.
inline void WriteFile(const std::string& path, std::string_view content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

/// The content of `path`, or nullopt when it cannot be read.
inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// The names of the entries of the directory `dir`.
inline std::set<std::string> EntryNames(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

/// The permission bits of `path` (0 when it does not exist).
inline unsigned FileMode(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace vosdk::config::testing

#endif  // QUORIX_VOSDK_CONFIG_TESTING_TEMP_HOME_H_
