#include "core/powers_of_ten.h"

namespace core {

// 10^0 .. 10^27 fit in 64 bits and are exact; from 10^28 on each entry is the
// nearest extended value, written in hexadecimal so that no decimal conversion
// of the compiler's stands between the table and the bits it must hold.
const std::array<Extended, 32> PowersOfTen::small = {
    1e0L,
    1e1L,
    1e2L,
    1e3L,
    1e4L,
    1e5L,
    1e6L,
    1e7L,
    1e8L,
    1e9L,
    1e10L,
    1e11L,
    1e12L,
    1e13L,
    1e14L,
    1e15L,
    1e16L,
    1e17L,
    1e18L,
    1e19L,
    1e20L,
    1e21L,
    1e22L,
    1e23L,
    1e24L,
    1e25L,
    1e26L,
    1e27L,
    0x8.13f3978f8940984p+90L,  // 10^28
    0xa.18f07d736b90be5p+93L,  // 10^29
    0xc.9f2c9cd04674edfp+96L,  // 10^30
    0xf.c6f7c4045812296p+99L,  // 10^31
};

const std::array<Extended, 16> PowersOfTen::medium = {
    1e0L,
    0x9.dc5ada82b70b59ep+103L,   // 10^32
    0xc.2781f49ffcfa6d5p+209L,   // 10^64
    0xe.fb3ab16c59b14a3p+315L,   // 10^96
    0x9.3ba47c980e98cep+422L,    // 10^128
    0xb.616a12b7fe617aap+528L,   // 10^160
    0xe.070f78d3927556bp+634L,   // 10^192
    0x8.a5296ffe33cc93p+741L,    // 10^224
    0xa.a7eebfb9df9de8ep+847L,   // 10^256
    0xd.226fc195c6a2f8cp+953L,   // 10^288
    0x8.1842f29f2cce376p+1060L,  // 10^320
    0x9.fa42700db900ad2p+1166L,  // 10^352
    0xc.4c5e310aef8aa17p+1272L,  // 10^384
    0xf.28a9c07e9b09c59p+1378L,  // 10^416
    0x9.57a4ae1ebf7f3d4p+1485L,  // 10^448
    0xb.83ed8dc0795a262p+1591L,  // 10^480
};

const std::array<Extended, 10> PowersOfTen::large = {
    1e0L,
    0xe.319a0aea60e91c7p+1697L,   // 10^512
    0xc.976758681750c17p+3398L,   // 10^1024
    0xb.2b8353b3993a7e4p+5099L,   // 10^1536
    0x9.e8b3b5dc53d5de5p+6800L,   // 10^2048
    0x8.ca554c020a1f0a6p+8501L,   // 10^2560
    0xf.9895d25d88b5a8bp+10201L,  // 10^3072
    0xd.d5dc8a2bf27f3f8p+11902L,  // 10^3584
    0xc.46052028a20979bp+13603L,  // 10^4096
    0xa.e3511626ed559fp+15304L,   // 10^4608
};

}  // namespace core
