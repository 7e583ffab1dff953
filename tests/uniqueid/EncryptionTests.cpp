/*
 * Checks in-place authenticated encryption of memory blocks, and the derivation of the keys used
 * with it. A sealed block is a 12-byte nonce, the ciphertext and a 16-byte tag, so sealing adds 28
 * bytes. Published vectors fix the exact bytes through the call that takes a nonce, while the
 * other tests use the call that picks its own. A refused call must return false and leave the
 * block as it was, which is why most tests keep a copy to compare with. The last tests pin derived
 * keys to values computed elsewhere, because a changed key could no longer open existing data.
 */
#include "kavrel_uniqueid/uniqueid/EncryptedBlock.h"
#include "kavrel_uniqueid/uniqueid/EncryptionKeys.h"
#include "kavrel_uniqueid/uniqueid/MachineIdentity.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
// An empty string gives two equal pointers and so an empty vector, which test case 13 relies on
// for its plaintext.
std::vector<std::uint8_t> fromHex (const char* hex)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (hex);
    const auto* first = static_cast<const std::uint8_t*> (bytes.getData());
    return { first, first + bytes.getSize() };
}

juce::MemoryBlock blockFromHex (const std::string& hex)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (hex);
    return bytes;
}

std::string toHex (const void* data, std::size_t size)
{
    // Group size 0 puts no spaces between the bytes. JUCE's default grouping would insert them,
    // and comparisons with the unspaced vector text would fail.
    return juce::String::toHexString (data, static_cast<int> (size), 0).toStdString();
}

std::string toHex (const std::vector<std::uint8_t>& bytes) { return toHex (bytes.data(), bytes.size()); }
std::string toHex (const juce::MemoryBlock& bytes) { return toHex (bytes.getData(), bytes.getSize()); }

// Builds a repeatable key in which byte i is i * 7 + 1 cut to eight bits: byte 31 is 218, and byte
// 37 wraps from 260 to 4. A shorter key is a prefix of a longer one, so keys of two lengths differ
// only in length.
std::vector<std::uint8_t> keyOfLength (std::size_t length)
{
    std::vector<std::uint8_t> key (length);
    for (std::size_t i = 0; i < length; ++i)
        key[i] = static_cast<std::uint8_t> (i * 7 + 1);
    return key;
}

// The terminating zero is left out, so sizes in the tests count only the visible characters.
juce::MemoryBlock textBlock (const char* text)
{
    return { text, std::strlen (text) };
}

// AES-256-GCM vectors published with GCM's submission to NIST by McGrew and Viega (test cases 13 to 15,
// the ones without additional data).
struct GcmVector
{
    const char* name;
    const char* key;
    const char* nonce;
    const char* plaintext;
    const char* ciphertext;
    const char* tag;
};

const GcmVector gcmVectors[] = {
    { "case 13", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "",
      "530f8afbc74536b9a963b4f1c4cb738b" },
    { "case 14", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
      "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919" },
    { "case 15", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
      "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
      "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
      "b094dac5d93471bdec1a502270e3cc6c" },
};
} // namespace

TEST (EncryptedBlock, SealsKnownAnswerVectors)
{
    for (const auto& vector : gcmVectors)
    {
        SCOPED_TRACE (vector.name);
        const auto nonceBytes = fromHex (vector.nonce);
        // The copy below has no bound of its own, so each vector's nonce must be exactly 24 hex
        // digits.
        std::uint8_t nonce[12];
        std::copy (nonceBytes.begin(), nonceBytes.end(), nonce);

        auto block = blockFromHex (vector.plaintext);
        // The block goes in as plaintext and comes out as nonce, ciphertext and tag. For case 14
        // that is 12 + 16 + 16 = 44 bytes.
        ASSERT_TRUE (encryptDataWithNonce (fromHex (vector.key), nonce, block));
        EXPECT_EQ (toHex (block), std::string (vector.nonce) + vector.ciphertext + vector.tag);
    }
}

TEST (EncryptedBlock, OpensKnownAnswerVectors)
{
    for (const auto& vector : gcmVectors)
    {
        SCOPED_TRACE (vector.name);
        auto block = blockFromHex (std::string (vector.nonce) + vector.ciphertext + vector.tag);

        // Case 13 has no ciphertext, so its sealed form is 12 + 16 = 28 bytes. decryptData refuses
        // that length even though the tag is the published one, so this vector can only be checked
        // in the sealing direction.
        if (std::string (vector.plaintext).empty())
        {
            EXPECT_FALSE (decryptData (fromHex (vector.key), block)) << "a 28-byte block is refused";
            EXPECT_EQ (block.getSize(), 28u);
            continue;
        }

        ASSERT_TRUE (decryptData (fromHex (vector.key), block));
        EXPECT_EQ (toHex (block), vector.plaintext);
    }
}

TEST (EncryptedBlock, RoundTripsWithAFreshNonceEachTime)
{
    const auto key = keyOfLength (32);
    const auto plain = textBlock ("{\"UILanguage\":2}");

    // Two copies of one plaintext under one key, so any difference between the sealed results has
    // to come from the nonce.
    auto first = plain;
    auto second = plain;
    ASSERT_TRUE (encryptData (key, first));
    ASSERT_TRUE (encryptData (key, second));

    EXPECT_EQ (first.getSize(), plain.getSize() + 28);
    EXPECT_NE (toHex (first), toHex (second));
    // Only the first 12 bytes are compared, which is where the nonce sits. GCM loses its
    // protection when a nonce repeats under the same key.
    EXPECT_NE (std::memcmp (first.getData(), second.getData(), 12), 0) << "the nonces differ";

    ASSERT_TRUE (decryptData (key, first));
    ASSERT_TRUE (decryptData (key, second));
    EXPECT_EQ (toHex (first), toHex (plain));
    EXPECT_EQ (toHex (second), toHex (plain));
}

TEST (EncryptedBlock, EmptyPlaintextSealsToTwentyEightBytesThatAreRefused)
{
    const auto key = keyOfLength (32);
    juce::MemoryBlock block;

    ASSERT_TRUE (encryptData (key, block));
    EXPECT_EQ (block.getSize(), 28u);

    const auto sealed = block;
    // Sealing an empty block succeeds but cannot be undone, so a caller must not expect empty data
    // to survive a round trip.
    EXPECT_FALSE (decryptData (key, block));
    EXPECT_EQ (toHex (block), toHex (sealed));
}

TEST (EncryptedBlock, EveryAlteredBitIsRefusedAndLeavesTheBlockAlone)
{
    const auto key = keyOfLength (32);
    auto sealed = textBlock ("twenty bytes of text");
    ASSERT_TRUE (encryptData (key, sealed));

    // Every bit of the nonce (0..11), the ciphertext (12..31) and the tag (32..47).
    for (std::size_t byte = 0; byte < sealed.getSize(); ++byte)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            // Each round starts from the intact block, so exactly one bit is wrong: 48 bytes of 8
            // bits make 384 separate cases.
            auto damaged = sealed;
            static_cast<std::uint8_t*> (damaged.getData())[byte] ^= static_cast<std::uint8_t> (1u << bit);
            const auto before = damaged;

            EXPECT_FALSE (decryptData (key, damaged)) << "byte " << byte << " bit " << bit;
            EXPECT_EQ (toHex (damaged), toHex (before)) << "byte " << byte << " bit " << bit;
        }
    }
}

TEST (EncryptedBlock, DamagedShapesAndWrongKeysAreRefused)
{
    const auto key = keyOfLength (32);
    auto sealed = textBlock ("x");
    ASSERT_TRUE (encryptData (key, sealed));
    ASSERT_EQ (sealed.getSize(), 29u);

    // One plaintext byte gives 29 bytes, one more than the refused length of 28. The 16-byte key
    // is a valid AES length, so that case must fail on the tag and not on the key size. Cutting a
    // byte off lands on 28, and adding one shifts which bytes are taken as the tag.
    const struct
    {
        const char* name;
        juce::MemoryBlock block;
        std::vector<std::uint8_t> key;
    } cases[] = {
        { "29 bytes under another key", sealed, keyOfLength (16) },
        { "29 bytes under a key differing in one bit", sealed, [] { auto k = keyOfLength (32); k[31] ^= 1; return k; }() },
        { "one byte cut off", juce::MemoryBlock (sealed.getData(), 28), key },
        { "one byte added", [&] { auto b = sealed; b.append ("\0", 1); return b; }(), key },
        { "empty", juce::MemoryBlock(), key },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        auto block = testCase.block;
        EXPECT_FALSE (decryptData (testCase.key, block));
        EXPECT_EQ (toHex (block), toHex (testCase.block));
    }
}

TEST (EncryptedBlock, OnlyAesKeyLengthsAreAccepted)
{
    const auto plain = textBlock ("settings");

    // The list holds both neighbours of 16, 24 and 32, and also multiples of eight such as 48 and
    // 64, so a check for divisibility alone would not pass.
    for (std::size_t length : { 0u, 1u, 8u, 15u, 17u, 23u, 25u, 31u, 33u, 48u, 64u })
    {
        SCOPED_TRACE (length);
        const auto key = keyOfLength (length);

        auto block = plain;
        EXPECT_FALSE (encryptData (key, block));
        EXPECT_EQ (toHex (block), toHex (plain));

        auto sealed = plain;
        // Sealed under a valid key, so decryptData is handed a well-formed block along with the
        // bad key length.
        ASSERT_TRUE (encryptData (keyOfLength (32), sealed));
        const auto before = sealed;
        EXPECT_FALSE (decryptData (key, sealed));
        EXPECT_EQ (toHex (sealed), toHex (before));
    }

    for (std::size_t length : { 16u, 24u, 32u })
    {
        SCOPED_TRACE (length);
        const auto key = keyOfLength (length);
        auto block = plain;
        ASSERT_TRUE (encryptData (key, block));
        ASSERT_TRUE (decryptData (key, block));
        EXPECT_EQ (toHex (block), toHex (plain));
    }
}

TEST (EncryptedBlock, WorksFromManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };

    for (int t = 0; t < 4; ++t)
    {
        // The counter is shared by reference and outlives the threads because they are joined
        // below. The thread number is copied, since the loop changes it while threads are running.
        threads.emplace_back ([&failures, t]
        {
            const auto key = makeHrtfFileKey (getDeviceId() + juce::String (t));

            for (int i = 0; i < 50; ++i)
            {
                const auto plain = textBlock ("block shared by nobody");
                auto block = plain;

                // The order matters: decryption runs only if sealing succeeded, and the comparison
                // only if both did.
                if (! encryptData (key, block) || ! decryptData (key, block) || block != plain)
                    ++failures;
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);
}

TEST (EncryptionKeys, ImageAndKeysArePinned)
{
    // Changing any of these orphans files that users already have. Values from Python's hashlib.
    const auto image = getUserDataKeyImage();
    ASSERT_EQ (image.size(), 1558u);
    juce::MemoryBlock imageBytes (image.data(), image.size());
    EXPECT_EQ (juce::SHA256 (imageBytes).toHexString().toStdString(),
               "3f16034e83a9afbc4f051dc850d9844e5ff5591f42e61bb824527d60b9933ebc");

    EXPECT_EQ (toHex (makeUserDataKey ("JW0A1B2C3D4")),
               "6612fac12335ae59b3dbc09c838b0ca36300123d45c2b9e68aa98e1ebbdff0d6");
    EXPECT_EQ (toHex (makeHrtfFileKey ("W0A1B2C3D4")), // SHA-256 of "W0A1B2C3D4w0a1b2c3d4"
               "034f0378dd918330364b46eca43a793cf9222344d72b1a966995324f7244091b");
}

TEST (EncryptionKeys, UserDataKeyFollowsTheTpmDeviceId)
{
    // The overload without arguments must give the same key as passing the TPM device id
    // explicitly. The next check changes just the last character of the id.
    EXPECT_EQ (makeUserDataKey(), makeUserDataKey (getTpmDeviceId()));
    EXPECT_NE (makeUserDataKey ("JW0A1B2C3D4"), makeUserDataKey ("JW0A1B2C3D5"));
    EXPECT_EQ (makeUserDataKey().size(), 32u);
}
