// The modes of a file that others may use: for the files kept for their owner alone
// (credentials, keys, configs that hold them), a test tries every one of them.
//
//   for (mode_t mode : LooseModes()) {
//     ::chmod(path.c_str(), mode);
//     ...
//     EXPECT_EQ(FileMode(path), 0600u) << std::oct << mode;
//   }
#ifndef QUORIX_VOSDK_CONFIG_TESTING_LOOSE_MODES_H_
#define QUORIX_VOSDK_CONFIG_TESTING_LOOSE_MODES_H_

#include <sys/types.h>

#include <vector>

namespace vosdk::config::testing {

/// 0600 with each of the 63 non-empty sets of group and other bits: 0601 … 0604 … 0644,
/// 0660, 0677.
inline std::vector<mode_t> LooseModes() {
  std::vector<mode_t> modes;
  for (mode_t bits = 1; bits <= 077; ++bits) modes.push_back(0600 | bits);
  return modes;
}

}  // namespace vosdk::config::testing

#endif  // QUORIX_VOSDK_CONFIG_TESTING_LOOSE_MODES_H_
