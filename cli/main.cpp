#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/random_source.h"

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // The process-wide random source starts at 0: the first run after a start, as in the window.
    return grouping_cli::RunCommandLine(arguments, {std::cin, std::cout, std::cerr}, core::ProcessRandom());
}
