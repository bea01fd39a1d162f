#include "cli/commands/common/keyexposure/key_exposure.h"

#include <sys/stat.h>

#include "cli/terminal/console.h"

namespace quorix::cli::custom {

std::string KeyFileExposure(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  if ((st.st_mode & (S_IRGRP | S_IROTH)) == 0) return "";
  return "configuration file " + path +
         " holds a private key and is readable by other users; restrict it with: chmod 600 " + path;
}

void WarnIfKeyFileExposed(std::ostream& err, const term::Styling& styling,
                          const std::string& path) {
  if (std::string warning = KeyFileExposure(path); !warning.empty()) {
    io::PrintWarn(err, styling, warning);
  }
}

}  // namespace quorix::cli::custom
