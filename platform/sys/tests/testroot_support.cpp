#include "platform/sys/tests/testroot_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sys/paths.h"

namespace yx::sys::testing {

namespace fs = std::filesystem;

ScopedTestRoot::ScopedTestRoot() {
    std::string tmpl = (fs::temp_directory_path() / "yx-root-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    if (!made) {
        ADD_FAILURE() << "cannot create a temporary root";
        return;
    }
    root_ = made;
    EXPECT_TRUE(configureRoot(root_));
    root_ = configuredRoot();  // the canonical form, as the service reports native paths
}

ScopedTestRoot::~ScopedTestRoot() {
    if (root_.empty()) return;
    std::error_code ec;
    // Read-only files and folders left by a test must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
}

std::string ScopedTestRoot::native(std::string_view relative) const {
    return root_ + "/" + std::string(relative);
}

void ScopedTestRoot::writeNative(std::string_view relative, std::string_view bytes) const {
    fs::path p = native(relative);
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << p;
}

std::string ScopedTestRoot::readNative(std::string_view relative) const {
    std::ifstream in(native(relative), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ScopedTestRoot::existsNative(std::string_view relative) const {
    std::error_code ec;
    return fs::exists(native(relative), ec);
}

}  // namespace yx::sys::testing
