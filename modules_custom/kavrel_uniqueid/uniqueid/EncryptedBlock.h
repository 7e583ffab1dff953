#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** Seals `block` with AES-GCM under `key` (16, 24 or 32 bytes; the system's keys are 32) and no additional
    data: on success `block` becomes a fresh 12-byte nonce, the ciphertext (as long as the plaintext) and the
    16-byte tag, and the result is true. On failure (another key length, no random nonce) it is false and the
    block is unchanged. The nonce comes from the system's secure generator, never repeats in practice, so
    sealing the same text twice gives two different blocks. Any thread. */
bool encryptData (const std::vector<std::uint8_t>& key, juce::MemoryBlock& block);

/** Opens a block made by encryptData: on success `block` becomes the plaintext and the result is true.
    A block of 28 bytes or less, a key of another length, a wrong key or any altered byte gives false and
    leaves the block exactly as it was. Any thread. */
bool decryptData (const std::vector<std::uint8_t>& key, juce::MemoryBlock& block);

/** encryptData with a given nonce instead of a random one, for known-answer checks of the cipher. Never use
    it to seal data: a nonce used twice under one key gives the key's authentication away. */
bool encryptDataWithNonce (const std::vector<std::uint8_t>& key,
                           const std::uint8_t (&nonce)[12],
                           juce::MemoryBlock& block);
