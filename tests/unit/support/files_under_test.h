// The Files implementations the contract suite runs against, each with a
// fresh empty directory to work in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace korva::test {

class FilesUnderTest {
 public:
  virtual ~FilesUnderTest() = default;
  virtual platform::Files& files() = 0;
  // A native absolute path of an empty directory.
  virtual std::string root() = 0;
  virtual void makeDirectory(const std::string& name) = 0;
};

struct FilesFactory {
  std::string name;
  std::function<std::unique_ptr<FilesUnderTest>()> make;
};

std::vector<FilesFactory> allFilesFactories();

}  // namespace korva::test
