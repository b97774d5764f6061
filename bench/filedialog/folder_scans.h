// Plain scans of a native folder, the references of the listing benchmarks: the names
// alone, and the names with what each entry is (one fstatat per entry, which any listing
// that tells files from folders needs).
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <string>

namespace yx::bench {

inline size_t bareScan(const std::string& path) {
    size_t n = 0;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

inline size_t scanWithKinds(const std::string& path) {
    size_t n = 0;
    if (DIR* d = opendir(path.c_str())) {
        struct stat st {};
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' && fstatat(dirfd(d), e->d_name, &st, 0) == 0) n += S_ISREG(st.st_mode);
        closedir(d);
    }
    return n;
}

}  // namespace yx::bench
