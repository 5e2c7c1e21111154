#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace labels {

// The modules of a QR code (ISO/IEC 18004), made by Debian's libqrencode in
// byte mode with error correction level M (and the UTF-8 designator
// before text beyond ASCII): `size` × `size`, dark[y * size + x].
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;

    bool Dark(int x, int y) const { return dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + x]; }
};

// The light modules a reader needs around the code on each side. The
// standard asks for four; a label's own white border adds to these.
inline constexpr int kQrQuietModules = 4;

// The QR code of the bytes of `text`, or nullopt when they are empty or more
// than a QR code holds (2331 bytes at level M).
std::optional<QrMatrix> EncodeQr(std::string_view text);

}  // namespace labels
