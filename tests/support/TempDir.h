#pragma once
// A temporary folder for one test, removed with everything in it when the
// object goes.

#include <string>

namespace quorvane::testing {

class TempDir {
 public:
  TempDir();
  // Below `base` (for example /dev/shm, where a flush costs nothing).
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace quorvane::testing
