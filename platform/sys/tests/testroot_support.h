// A fresh path-service root per test: a new temporary folder that "c:\" maps to, removed
// again afterwards. Use ScopedTestRoot directly, or derive a fixture from TestRootFixture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace yx::sys::testing {

class ScopedTestRoot {
  public:
    ScopedTestRoot();
    ~ScopedTestRoot();
    ScopedTestRoot(const ScopedTestRoot&) = delete;
    ScopedTestRoot& operator=(const ScopedTestRoot&) = delete;

    // The native root folder (no trailing "/").
    const std::string& root() const { return root_; }
    // root() + "/" + relative (a native, case-exact path).
    std::string native(std::string_view relative) const;
    // Creates the native file (and its folders) with the given bytes.
    void writeNative(std::string_view relative, std::string_view bytes) const;
    // The file's bytes; empty when missing.
    std::string readNative(std::string_view relative) const;
    bool existsNative(std::string_view relative) const;

  private:
    std::string root_;
};

class TestRootFixture : public ::testing::Test {
  protected:
    ScopedTestRoot root_;
};

}  // namespace yx::sys::testing
