// The program's entry points into libqrencode (the QR codes on labels): the
// library opened at the first labels with codes, not at start.
#include <qrencode.h>

#include "deferred_libraries/deferred_library.h"

namespace {
deferred_libraries::DeferredLibrary& Libqrencode() {
    static deferred_libraries::DeferredLibrary library("libqrencode.so.4");
    return library;
}
}  // namespace

extern "C" {

QRinput* QRinput_new2(int version, QRecLevel level) {
    return DEFERRED_CALL(Libqrencode(), QRinput_new2, version, level);
}

int QRinput_append(QRinput* input, QRencodeMode mode, int size, const unsigned char* data) {
    return DEFERRED_CALL(Libqrencode(), QRinput_append, input, mode, size, data);
}

int QRinput_appendECIheader(QRinput* input, unsigned int ecinum) {
    return DEFERRED_CALL(Libqrencode(), QRinput_appendECIheader, input, ecinum);
}

void QRinput_free(QRinput* input) { DEFERRED_CALL(Libqrencode(), QRinput_free, input); }

QRcode* QRcode_encodeInput(QRinput* input) { return DEFERRED_CALL(Libqrencode(), QRcode_encodeInput, input); }

void QRcode_free(QRcode* qrcode) { DEFERRED_CALL(Libqrencode(), QRcode_free, qrcode); }

}  // extern "C"
