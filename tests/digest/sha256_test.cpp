#include <gtest/gtest.h>

#include <string>

#include "digest/sha256.h"
#include "tests/support/sha256_for_tests.h"

namespace {

using testing_support::HexOfBytes;

// The standard's vectors, for the program's digest and for the plain one the
// tests compare it with.
TEST(Sha256, StandardVectors) {
    const struct {
        std::string message;
        const char* digest;
    } vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& vector : vectors) {
        EXPECT_EQ(HexOfBytes(digest::Sha256(vector.message)), vector.digest) << vector.message.substr(0, 60);
        EXPECT_EQ(HexOfBytes(testing_support::Sha256ForTests(vector.message)), vector.digest)
            << vector.message.substr(0, 60);
    }
}

// Every length around the 64-byte block and its 56-byte padding boundary, with
// bytes of every value (NUL and high bytes included): the digest a record
// already saved carries must come out the same.
TEST(Sha256, AgreesWithThePlainDigestAtEveryLengthAroundTheBlocks) {
    std::string bytes;
    for (int length = 0; length <= 300; ++length) {
        EXPECT_EQ(digest::Sha256(bytes), testing_support::Sha256ForTests(bytes)) << "length " << length;
        bytes.push_back(static_cast<char>((length * 151 + 7) & 0xFF));
    }
}

}  // namespace
