// Stands in for the main program in the chooser's tests: writes its working folder and its
// arguments, one a line, to "recorded_start.txt" beside itself, and exits. The file appears
// complete or not at all.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 1;
    std::string folder(exe, static_cast<size_t>(n));
    folder.resize(folder.rfind('/'));
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    std::string text = std::string(cwd) + "\n";
    for (int i = 1; i < argc; ++i) text += std::string(argv[i]) + "\n";
    const std::string part = folder + "/recorded_start.part", done = folder + "/recorded_start.txt";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return 1;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) return 1;
    return std::rename(part.c_str(), done.c_str()) == 0 ? 0 : 1;
}
