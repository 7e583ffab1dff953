#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace tessary::test
{
/** The bytes of `text`, as the platform's file writers take them. */
inline std::span<const std::byte> bytesOf (std::string_view text)
{
    return std::as_bytes (std::span (text.data(), text.size()));
}

/** The whole content of `file`; empty when it cannot be read. */
inline std::string readText (const std::filesystem::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (stream), {} };
}
} // namespace tessary::test
