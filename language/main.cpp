// language: the language chooser, run with the process's arguments.
#include <string>
#include <vector>

#include "language/chooser.h"

int main(int argc, char** argv) {
    return yx::language::runChooser(std::vector<std::string>(argv + 1, argv + argc));
}
