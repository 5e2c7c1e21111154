// A program with one deliberate fault per mode, run by the sanitizer checks to
// prove that the sanitizer build stops at the first report. It prints
// "survived" when the fault went unreported or the run went on past it.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The operands come from the command line so the compiler cannot fold the fault away.
int SignedOverflow(int argc) {
    const int largest = std::numeric_limits<int>::max() - 1 + argc;
    return largest + argc;
}

int HeapOverflow(int argc) {
    int* values = new int[4];
    for (int i = 0; i < 4; ++i) values[i] = i;
    const int past = values[3 + argc];
    delete[] values;
    return past;
}

int Leak(int argc) {
    int* forgotten = new int[16];
    forgotten[0] = argc;
    const int value = forgotten[0];
    forgotten = nullptr;  // the only pointer is gone: a leak at exit
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s signed-overflow|heap-overflow|leak\n", argv[0]);
        return 2;
    }
    const int one = argc - 1;
    int result = 0;
    if (std::strcmp(argv[1], "signed-overflow") == 0)
        result = SignedOverflow(one);
    else if (std::strcmp(argv[1], "heap-overflow") == 0)
        result = HeapOverflow(one);
    else if (std::strcmp(argv[1], "leak") == 0)
        result = Leak(one);
    else
        return 2;
    // Reached after a halting report only if the sanitizer kept going.
    std::printf("survived %s (%d)\n", argv[1], result);
    std::fflush(stdout);
    return 0;
}
