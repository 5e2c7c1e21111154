// Replays inputs through a fuzz target without libFuzzer: every regular file
// of each directory named on the command line, in name order, once. This is
// how the committed corpora and regression inputs run as ordinary tests in a
// build without clang. A directory that is missing or holds no input fails:
// a replay that silently replays nothing would prove nothing.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY...\n", argv[0]);
        return 2;
    }
    for (int a = 1; a < argc; ++a) {
        const std::filesystem::path directory = argv[a];
        std::error_code error;
        std::vector<std::filesystem::path> inputs;
        for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
        if (error || inputs.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", directory.c_str());
            return 1;
        }
        std::sort(inputs.begin(), inputs.end());
        for (const auto& input : inputs) {
            std::ifstream file(input, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            // Print the name first: if the target aborts, the last line names the input.
            std::fprintf(stderr, "replaying %s\n", input.c_str());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }
        std::printf("replayed %zu inputs from %s\n", inputs.size(), directory.c_str());
    }
    return 0;
}
