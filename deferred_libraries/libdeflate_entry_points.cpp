// The program's entry points into libdeflate (the workbook export deflates its
// parts with it): the library opened at the first export, not at start.
#include <libdeflate.h>

#include "deferred_libraries/deferred_library.h"

namespace {
deferred_libraries::DeferredLibrary& Libdeflate() {
    static deferred_libraries::DeferredLibrary library("libdeflate.so.0");
    return library;
}
}  // namespace

extern "C" {

libdeflate_compressor* LIBDEFLATEAPI libdeflate_alloc_compressor(int compression_level) {
    return DEFERRED_CALL(Libdeflate(), libdeflate_alloc_compressor, compression_level);
}

size_t LIBDEFLATEAPI libdeflate_deflate_compress(libdeflate_compressor* compressor, const void* in, size_t in_nbytes,
                                                 void* out, size_t out_nbytes_avail) {
    return DEFERRED_CALL(Libdeflate(), libdeflate_deflate_compress, compressor, in, in_nbytes, out, out_nbytes_avail);
}

size_t LIBDEFLATEAPI libdeflate_deflate_compress_bound(libdeflate_compressor* compressor, size_t in_nbytes) {
    return DEFERRED_CALL(Libdeflate(), libdeflate_deflate_compress_bound, compressor, in_nbytes);
}

void LIBDEFLATEAPI libdeflate_free_compressor(libdeflate_compressor* compressor) {
    DEFERRED_CALL(Libdeflate(), libdeflate_free_compressor, compressor);
}

uint32_t LIBDEFLATEAPI libdeflate_crc32(uint32_t crc, const void* buffer, size_t len) {
    return DEFERRED_CALL(Libdeflate(), libdeflate_crc32, crc, buffer, len);
}

}  // extern "C"
