#include "digest/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace digest {

std::string Sha256(std::string_view bytes) {
    std::string digest(32, '\0');
    unsigned int length = 0;
    // EVP_Digest picks the processor's SHA extensions or vector code itself.
    if (EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()), &length, EVP_sha256(),
                   nullptr) != 1 ||
        length != digest.size()) {
        throw std::runtime_error("SHA-256 could not be computed");
    }
    return digest;
}

}  // namespace digest
