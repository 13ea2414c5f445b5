/*
 * Supplies the fixtures that let one suite run against both in-memory and real files. Each fixture
 * offers the same view, an empty drive T and the native path of its root, and each factory call
 * builds a new one, so tests share no files.
 */
#include "support/files_under_test.h"

#include <filesystem>

#include "platform/posix_files.h"
#include "support/memory_files.h"

namespace korva::test {
namespace {

class MemoryUnderTest : public FilesUnderTest {
 public:
  // Drive T is the directory "/T:" to the in-memory files.
  MemoryUnderTest() { files_.addDirectory("T:\\"); }
  platform::Files& files() override { return files_; }
  std::string root() override { return "/T:"; }
  void makeDirectory(const std::string& name) override { files_.addDirectory("T:\\" + name); }

 private:
  MemoryFiles files_;
};

class PosixUnderTest : public FilesUnderTest {
 public:
  PosixUnderTest() : dir_(TempDir::make()), files_(platform::DosPathMap({{'T', dir_.path}})) {}
  platform::Files& files() override { return files_; }
  std::string root() override { return dir_.path; }
  void makeDirectory(const std::string& name) override {
    std::filesystem::create_directory(dir_.path + "/" + name);
  }

 private:
  // Must stay declared before files_: the path map is built from its path, and the directory is
  // removed only after files_ is gone.
  TempDir dir_;
  platform::PosixFiles files_;
};

}  // namespace

TempDir TempDir::make() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korva-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters in the string itself.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return TempDir{pattern};
}

TempDir::~TempDir() {
  // A moved-from object has an empty path, so the directory is removed once.
  if (!path.empty()) std::filesystem::remove_all(path);
}

std::vector<FilesFactory> allFilesFactories() {
  return {
      {"Memory", [] { return std::make_unique<MemoryUnderTest>(); }},
      {"Posix", [] { return std::make_unique<PosixUnderTest>(); }},
  };
}

}  // namespace korva::test
