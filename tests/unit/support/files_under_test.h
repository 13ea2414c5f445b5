// The Files implementations the contract suite runs against, each with a
// fresh empty directory to work in.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace korva::test {

// A directory under the system's temporary directory, removed with all it
// holds when the object goes.
struct TempDir {
  static TempDir make();
  TempDir(const TempDir&) = delete;
  TempDir(TempDir&& other) noexcept : path(std::move(other.path)) { other.path.clear(); }
  ~TempDir();
  std::string path;

 private:
  explicit TempDir(std::string p) : path(std::move(p)) {}
};

class FilesUnderTest {
 public:
  virtual ~FilesUnderTest() = default;
  virtual platform::Files& files() = 0;
  // A native absolute path of an empty directory, which is also the root of
  // drive T.
  virtual std::string root() = 0;
  virtual void makeDirectory(const std::string& name) = 0;
};

struct FilesFactory {
  std::string name;
  std::function<std::unique_ptr<FilesUnderTest>()> make;
};

inline void PrintTo(const FilesFactory& factory, std::ostream* os) { *os << factory.name; }

std::vector<FilesFactory> allFilesFactories();

}  // namespace korva::test
