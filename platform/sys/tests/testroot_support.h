// A fresh path-service root per test: a new temporary folder that "c:\" maps to, removed
// again afterwards. Use ScopedTestRoot directly, or derive a fixture from TestRootFixture.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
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

// A small disk of its own for tests of a full drive: a file system of `bytes` (a tmpfs)
// mounted on a fresh folder and taken away again afterwards. Mounting needs the right to
// mount; mounted() says whether it worked (a test skips without it).
class SmallDisk {
  public:
    explicit SmallDisk(size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // The native folder the disk is mounted on (no trailing "/").
    const std::string& folder() const { return folder_; }
    // Fills the disk with a file of its own until no more than `leave` bytes are free.
    void fill(size_t leave) const;
    // Removes the filling again.
    void unfill() const;

  private:
    std::string folder_;
    bool mounted_ = false;
};

class TestRootFixture : public ::testing::Test {
  protected:
    ScopedTestRoot root_;
};

}  // namespace yx::sys::testing
