// The program's entry points into HarfBuzz's subsetter (the faces of a PDF
// cut to its characters): the library opened at the first PDF, not at start.
#include <hb-subset.h>

#include "deferred_libraries/deferred_library.h"

namespace {
deferred_libraries::DeferredLibrary& LibharfbuzzSubset() {
    static deferred_libraries::DeferredLibrary library("libharfbuzz-subset.so.0");
    return library;
}
}  // namespace

extern "C" {

hb_subset_input_t* hb_subset_input_create_or_fail() {
    return DEFERRED_CALL(LibharfbuzzSubset(), hb_subset_input_create_or_fail);
}

void hb_subset_input_destroy(hb_subset_input_t* input) {
    DEFERRED_CALL(LibharfbuzzSubset(), hb_subset_input_destroy, input);
}

hb_set_t* hb_subset_input_unicode_set(hb_subset_input_t* input) {
    return DEFERRED_CALL(LibharfbuzzSubset(), hb_subset_input_unicode_set, input);
}

hb_set_t* hb_subset_input_set(hb_subset_input_t* input, hb_subset_sets_t set_type) {
    return DEFERRED_CALL(LibharfbuzzSubset(), hb_subset_input_set, input, set_type);
}

hb_face_t* hb_subset_or_fail(hb_face_t* source, const hb_subset_input_t* input) {
    return DEFERRED_CALL(LibharfbuzzSubset(), hb_subset_or_fail, source, input);
}

}  // extern "C"
