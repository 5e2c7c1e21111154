#pragma once

#include <string>
#include <string_view>

namespace digest {

// The SHA-256 digest of the bytes: the 32 raw digest bytes. Throws
// std::runtime_error if the library cannot compute it.
std::string Sha256(std::string_view bytes);

}  // namespace digest
