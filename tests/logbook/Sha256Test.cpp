// SHA-256 of the flight book against OpenSSL, on every engine this processor runs, at the
// lengths where the padding changes (one block or two for the tail) and on a large input.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <string>

#include "logbook/Sha256.h"

namespace qr::logbook {
namespace {

std::string opensslHex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    Sha256Digest ours;
    std::copy(std::begin(digest), std::end(digest), ours.begin());
    return hexDigest(ours);
}

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

TEST(Sha256, PublishedVectors) {
    EXPECT_EQ(hexDigest(sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hexDigest(sha256("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, EveryEngineAgreesWithOpenSslAtEveryPaddingEdge) {
    for (const Sha256Engine engine : sha256Engines()) {
        for (const std::size_t size :
             {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4096, 100003}) {
            const std::string bytes = randomBytes(size, static_cast<unsigned>(size));
            EXPECT_EQ(hexDigest(sha256(bytes, engine)), opensslHex(bytes))
                << "size " << size << ", engine " << static_cast<int>(engine);
        }
    }
}

TEST(Sha256, AnIgcFileSizedInputAndTheFastestEngine) {
    const std::string bytes = randomBytes(3 * 1024 * 1024 + 17, 7);
    EXPECT_EQ(hexDigest(sha256(bytes)), opensslHex(bytes));
}

}  // namespace
}  // namespace qr::logbook
