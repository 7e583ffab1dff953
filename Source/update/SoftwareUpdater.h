#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessary
{
/** Starts a downloaded installer silently, but only one whose signature verifies.

    An installer carries its signature at its end: the program bytes, an ECDSA or RSA signature over their
    SHA-256 digest (DER), the signature's length (4 bytes, little-endian) and the 8 bytes "TSYSIG01". The
    key that verifies it is the public key file named by the "UpdatePublicKeyFile" setting; without one no
    installer is ever started.

    The verified program bytes are written to a new file in a new folder that only this user can write, and
    that file is started, so nothing can swap the program between the check and the start; the folder is
    removed once the installer runs. */
class SoftwareUpdater
{
public:
    static SoftwareUpdater& getInstance();

    /** Verifies the installer at `path` and starts the verified copy with the command line
        "Shell /SILENT /NORESTART" ("Shell" in the place of the program name), without waiting for it. True
        when it was started. Any thread. */
    bool runInstaller (const std::string& path);

    /** The program bytes of a signed installer image when its signature verifies with the PEM or DER public
        key in `publicKeyFile`; nothing otherwise. */
    static std::optional<std::vector<unsigned char>> verifySignedImage (const std::vector<unsigned char>& image,
                                                                        const std::filesystem::path& publicKeyFile);

    static constexpr const char* signatureMark = "TSYSIG01";
};
} // namespace tessary
