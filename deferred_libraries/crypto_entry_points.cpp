// The program's entry points into OpenSSL's libcrypto (the SHA-256 of a run's
// record): the library is opened at the first record, not at start.
#include <openssl/evp.h>

#include "deferred_libraries/deferred_library.h"

namespace {
deferred_libraries::DeferredLibrary& Libcrypto() {
    static deferred_libraries::DeferredLibrary library("libcrypto.so.3");
    return library;
}
}  // namespace

extern "C" {

const EVP_MD* EVP_sha256() { return DEFERRED_CALL(Libcrypto(), EVP_sha256); }

int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
               ENGINE* impl) {
    return DEFERRED_CALL(Libcrypto(), EVP_Digest, data, count, md, size, type, impl);
}

}  // extern "C"
