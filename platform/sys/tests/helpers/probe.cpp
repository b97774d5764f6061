// A helper program the process tests start:
//   probe argv <file> [args...]   writes each argument followed by a NUL byte to <file>
//   probe cwd <file>              writes its current folder to <file>
//   probe exit <n>                ends with exit code n
//   probe fds <file>              writes what each of its open descriptors refers to, one a line
//   probe instance <name>         0: became the first instance; 2: another instance runs
//                                 and took the raise request; 3: another runs but did not
//                                 take it; 4: the guard failed
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/sys/process.h"

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    const std::string mode = argv[1];
    if (mode == "argv") {
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        for (int i = 3; i < argc; ++i)
            out.write(argv[i], static_cast<std::streamsize>(std::strlen(argv[i]) + 1));
        return out.good() ? 0 : 101;
    }
    if (mode == "cwd") {
        char buf[4096];
        if (!getcwd(buf, sizeof buf)) return 102;
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << buf;
        return out.good() ? 0 : 101;
    }
    if (mode == "exit") return std::atoi(argv[2]);
    if (mode == "fds") {
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        DIR* d = opendir("/proc/self/fd");
        if (!d) return 103;
        while (dirent* e = readdir(d)) {
            char target[4096];
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0) out << std::string(target, static_cast<size_t>(n)) << "\n";
        }
        closedir(d);
        return out.good() ? 0 : 101;
    }
    if (mode == "instance") {
        switch (yx::sys::acquireSingleInstance(argv[2])) {
            case yx::sys::InstanceState::First:
                return 0;
            case yx::sys::InstanceState::AlreadyRunning:
                return yx::sys::requestRaise(argv[2]) ? 2 : 3;
            case yx::sys::InstanceState::Failed:
                return 4;
        }
    }
    return 100;
}
