#include "labels/qr_matrix.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace labels {

namespace {
constexpr unsigned kUtf8Eci = 26;
}  // namespace

std::optional<QrMatrix> EncodeQr(std::string_view text) {
    if (text.empty() || text.size() > 4000) return std::nullopt;  // beyond any QR code at level M
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, QR_ECLEVEL_M), &QRinput_free);
    if (input == nullptr) return std::nullopt;
    // Beyond ASCII the code says its bytes are UTF-8 (ECI 26): else a
    // scanner guesses, and takes Chinese for Shift JIS.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && QRinput_appendECIheader(input.get(), kUtf8Eci) != 0) return std::nullopt;
    if (QRinput_append(input.get(), QR_MODE_8, static_cast<int>(text.size()), bytes) != 0) return std::nullopt;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()), &QRcode_free);
    if (code == nullptr) return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    const std::size_t modules = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
    matrix.dark.resize(modules);
    for (std::size_t i = 0; i < modules; ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

}  // namespace labels
