/*
 * Gathers four bytes from getrandom, keeping what a short read already delivered and retrying
 * after a signal, then copies them into an integer; any other error ends in nullopt.
 */
#include "core/system_seed.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace core {

std::optional<std::uint32_t> SystemSeed() {
    unsigned char bytes[sizeof(std::uint32_t)];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace core
