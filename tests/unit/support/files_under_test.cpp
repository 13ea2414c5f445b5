#include "support/files_under_test.h"

#include "support/memory_files.h"

namespace korva::test {
namespace {

class MemoryUnderTest : public FilesUnderTest {
 public:
  MemoryUnderTest() { files_.addDirectory("/work"); }
  platform::Files& files() override { return files_; }
  std::string root() override { return "/work"; }
  void makeDirectory(const std::string& name) override { files_.addDirectory("/work/" + name); }

 private:
  MemoryFiles files_;
};

}  // namespace

std::vector<FilesFactory> allFilesFactories() {
  return {
      {"Memory", [] { return std::make_unique<MemoryUnderTest>(); }},
  };
}

}  // namespace korva::test
