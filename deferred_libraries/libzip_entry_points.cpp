// The program's entry points into libzip (rosters opened from XLSX and ODS
// workbooks): the library, and its compressors with it, opened at the first
// workbook, not at start.
#include <zip.h>

#include "deferred_libraries/deferred_library.h"

namespace {
// The wrappers below share this one object, and so one handle. The first call constructs it, which
// opens nothing yet; the library is loaded when a wrapper first resolves its function.
deferred_libraries::DeferredLibrary& Libzip() {
    static deferred_libraries::DeferredLibrary library("libzip.so.4");
    return library;
}
}  // namespace

extern "C" {

// dlsym searches the opened library and its dependencies, so the name leads to libzip's function
// and not back to this wrapper of the same name. A failed lookup throws, even from functions that
// return no error code.
void zip_error_init(zip_error_t* error) { DEFERRED_CALL(Libzip(), zip_error_init, error); }
void zip_error_fini(zip_error_t* error) { DEFERRED_CALL(Libzip(), zip_error_fini, error); }
int zip_error_code_zip(const zip_error_t* error) { return DEFERRED_CALL(Libzip(), zip_error_code_zip, error); }

// With freep 0 the caller keeps the buffer and must hold it until the source is gone; otherwise
// libzip releases it with free.
zip_source_t* zip_source_buffer_create(const void* data, zip_uint64_t length, int freep, zip_error_t* error) {
    return DEFERRED_CALL(Libzip(), zip_source_buffer_create, data, length, freep, error);
}
void zip_source_free(zip_source_t* source) { DEFERRED_CALL(Libzip(), zip_source_free, source); }

// On success the archive takes over the source; on failure it stays with the caller, who must
// release it with zip_source_free.
zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error) {
    return DEFERRED_CALL(Libzip(), zip_open_from_source, source, flags, error);
}
void zip_discard(zip_t* archive) { DEFERRED_CALL(Libzip(), zip_discard, archive); }
zip_error_t* zip_get_error(zip_t* archive) { return DEFERRED_CALL(Libzip(), zip_get_error, archive); }

zip_int64_t zip_get_num_entries(zip_t* archive, zip_flags_t flags) {
    return DEFERRED_CALL(Libzip(), zip_get_num_entries, archive, flags);
}
const char* zip_get_name(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
    return DEFERRED_CALL(Libzip(), zip_get_name, archive, index, flags);
}
zip_int64_t zip_name_locate(zip_t* archive, const char* name, zip_flags_t flags) {
    return DEFERRED_CALL(Libzip(), zip_name_locate, archive, name, flags);
}

void zip_stat_init(zip_stat_t* stat) { DEFERRED_CALL(Libzip(), zip_stat_init, stat); }
int zip_stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat) {
    return DEFERRED_CALL(Libzip(), zip_stat_index, archive, index, flags, stat);
}

zip_file_t* zip_fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
    return DEFERRED_CALL(Libzip(), zip_fopen_index, archive, index, flags);
}
// Gives the number of bytes read, 0 at the end and -1 on failure, so test the sign before using it
// as a size.
zip_int64_t zip_fread(zip_file_t* file, void* buffer, zip_uint64_t length) {
    return DEFERRED_CALL(Libzip(), zip_fread, file, buffer, length);
}
zip_error_t* zip_file_get_error(zip_file_t* file) { return DEFERRED_CALL(Libzip(), zip_file_get_error, file); }
int zip_fclose(zip_file_t* file) { return DEFERRED_CALL(Libzip(), zip_fclose, file); }

}  // extern "C"
