// r_yaxo3d: the program, run with the process's arguments.
#include <string>
#include <vector>

#include "app/main/program.h"

int main(int argc, char** argv) {
    return yx::app::runProgram(std::vector<std::string>(argv + 1, argv + argc));
}
