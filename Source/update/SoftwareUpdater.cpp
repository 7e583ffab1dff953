#include "update/SoftwareUpdater.h"

#include "platform/system/ProcessLauncher.h"
#include "platform/system/SecureRandom.h"
#include "service/ServiceSettings.h"

#include <mbedtls/md.h>
#include <mbedtls/pk.h>
#include <mbedtls/sha256.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tessary
{
namespace
{
constexpr size_t markSize = 8;
constexpr size_t lengthSize = 4;
constexpr int privateFolderAttempts = 16;

std::optional<std::vector<unsigned char>> readWholeFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);

    if (! in)
        return std::nullopt;

    std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    if (in.bad())
        return std::nullopt;

    return bytes;
}

std::string randomHex (size_t bytes)
{
    std::vector<unsigned char> random (bytes);

    if (! platform::fillRandomBytes (random.data(), random.size()))
        return {};

    static constexpr char digits[] = "0123456789abcdef";
    std::string text;

    for (const auto byte : random)
    {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }

    return text;
}

/** A new folder under the temporary folder that only this user may enter or write, holding a new file
    with `bytes` that only this user may read and run. Empty when any step fails. */
std::filesystem::path writePrivateCopy (const std::vector<unsigned char>& bytes)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const auto base = fs::temp_directory_path (error);

    if (error)
        return {};

    for (int attempt = 0; attempt < privateFolderAttempts; ++attempt)
    {
        const auto suffix = randomHex (8);

        if (suffix.empty())
            return {};

        const auto folder = base / ("tessary-installer-" + suffix);

        if (! fs::create_directory (folder, error))
            continue;

        fs::permissions (folder, fs::perms::owner_all, fs::perm_options::replace, error);
        const auto program = folder / "installer";

        // Created exclusively: a file someone placed there in the moment before the permissions changed is
        // never written into or started.
        std::FILE* file = error ? nullptr : std::fopen (program.c_str(), "wbx");

        if (file == nullptr)
            return {};

        const bool written = std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();

        if (std::fclose (file) != 0 || ! written)
            return {};

        fs::permissions (program, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace, error);
        return error ? fs::path() : program;
    }

    return {};
}
} // namespace

SoftwareUpdater& SoftwareUpdater::getInstance()
{
    static SoftwareUpdater instance;
    return instance;
}

std::optional<std::vector<unsigned char>> SoftwareUpdater::verifySignedImage (const std::vector<unsigned char>& image,
                                                                              const std::filesystem::path& publicKeyFile)
{
    if (publicKeyFile.empty() || image.size() < markSize + lengthSize
        || std::memcmp (image.data() + image.size() - markSize, signatureMark, markSize) != 0)
        return std::nullopt;

    const auto* lengthBytes = image.data() + image.size() - markSize - lengthSize;
    const size_t signatureLength = static_cast<size_t> (lengthBytes[0]) | (static_cast<size_t> (lengthBytes[1]) << 8)
                                 | (static_cast<size_t> (lengthBytes[2]) << 16) | (static_cast<size_t> (lengthBytes[3]) << 24);

    if (signatureLength == 0 || signatureLength > image.size() - markSize - lengthSize)
        return std::nullopt;

    const size_t programLength = image.size() - markSize - lengthSize - signatureLength;
    const auto* signature = image.data() + programLength;

    unsigned char digest[32];

    if (mbedtls_sha256_ret (image.data(), programLength, digest, 0) != 0)
        return std::nullopt;

    mbedtls_pk_context key;
    mbedtls_pk_init (&key);
    const bool verified = mbedtls_pk_parse_public_keyfile (&key, publicKeyFile.c_str()) == 0
                       && mbedtls_pk_verify (&key, MBEDTLS_MD_SHA256, digest, sizeof (digest), signature, signatureLength) == 0;
    mbedtls_pk_free (&key);

    if (! verified)
        return std::nullopt;

    return std::vector<unsigned char> (image.begin(), image.begin() + static_cast<std::ptrdiff_t> (programLength));
}

bool SoftwareUpdater::runInstaller (const std::string& path)
{
    // Read once: everything after this works on these bytes, never on the file at `path` again.
    const auto image = readWholeFile (path);

    if (! image.has_value())
        return false;

    const auto program = verifySignedImage (*image, getUpdatePublicKeyFile());

    if (! program.has_value())
        return false;

    const auto copy = writePrivateCopy (*program);

    if (copy.empty())
        return false;

    // "Shell" stands where the program's name would, as installers expect of their command line.
    const bool started = platform::launchDetached (copy, "Shell", { "/SILENT", "/NORESTART" });

    // Started through a descriptor, the installer no longer needs its file.
    std::error_code ignored;
    std::filesystem::remove_all (copy.parent_path(), ignored);
    return started;
}
} // namespace tessary
