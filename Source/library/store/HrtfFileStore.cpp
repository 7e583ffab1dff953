#include "library/store/HrtfFileStore.h"

#include "library/files/FileReading.h"
#include "library/files/FileWriting.h"

#include <kavrel_uniqueid/uniqueid/EncryptedBlock.h>
#include <kavrel_uniqueid/uniqueid/EncryptionKeys.h>
#include <kavrel_uniqueid/uniqueid/MachineIdentity.h>

namespace tessary::library
{
namespace
{
constexpr int maximumHrtfIdLength = 128;

// Files and folders of the system that share the data folder with the HRTF files, and the fixed name at which
// earlier versions wrote the user data for the moment. Hidden names (partial writes) are refused as a whole.
const char* const reservedNames[] = { "qtb_qalo.qlk", "error.log", "tessary.dat", "tessary_bak.dat", "EBWebView",
                                      "tessary.dat.partial", "instance.channel" };

juce::MemoryBlock withHrtfHeader (const juce::MemoryBlock& body)
{
    juce::MemoryBlock block (hrtfFileHeader.data(), hrtfFileHeader.size());
    block.append (body.getData(), body.getSize());
    return block;
}

// What follows the signature of the stored file; empty when the file cannot be read or holds no more than that.
// The bytes read are freed on return, before the body is opened into another block: a file is held twice at most.
juce::MemoryBlock readStoredBody (const juce::File& path)
{
    const auto content = readDataFolderFile (path, maximumHrtfFileBytes);

    if (! content.has_value() || content->size() <= hrtfFileHeader.size())
        return {};

    return { content->data() + hrtfFileHeader.size(), content->size() - hrtfFileHeader.size() };
}
} // namespace

bool isPlainHrtfId (const juce::String& hrtfId)
{
    if (hrtfId.isEmpty() || hrtfId.length() > maximumHrtfIdLength || hrtfId.startsWithChar ('.'))
        return false;

    if (! hrtfId.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-"))
        return false;

    if (hrtfId.startsWith ("temp_"))
        return false;

    for (const auto* reserved : reservedNames)
        if (hrtfId == reserved)
            return false;

    return true;
}

std::optional<juce::File> getHrtfFilePath (const juce::String& hrtfId)
{
    if (! isPlainHrtfId (hrtfId))
        return std::nullopt;

    return getProgramDataFilePath (hrtfId);
}

bool fileHasSignature (const juce::File& path, const FileSignature& signature)
{
    return dataFolderFileStartsWith (path, signature);
}

std::vector<std::uint8_t> getHrtfKey()
{
    return makeHrtfFileKey (getDeviceId());
}

std::vector<std::uint8_t> getFallbackHrtfKey()
{
    return makeHrtfFileKey (getTpmDeviceId());
}

bool storeHrtfFile (const juce::File& path, juce::MemoryBlock block)
{
    if (block.getSize() == 0 || ! encryptData (getHrtfKey(), block))
        return false;

    return replaceFileAtomically (path, withHrtfHeader (block), true);
}

HrtfTempCopy makeHrtfTempCopy (const juce::File& path)
{
    HrtfTempCopy copy;

    auto block = readStoredBody (path);

    if (block.getSize() == 0)
        return copy;

    if (! decryptData (getHrtfKey(), block) && decryptData (getFallbackHrtfKey(), block))
    {
        // Written under the older identity: keep it under the current key so the next read needs one attempt.
        // Failing here costs only the same fallback next time.
        storeHrtfFile (path, block);
    }

    if (block.getSize() == 0)
        return copy;

    for (int attempt = 0; attempt < 8 && ! copy.written; ++attempt)
    {
        copy.path = path.getSiblingFile ("temp_" + juce::String (randomNameNumber()));
        copy.written = writeNewFile (copy.path, block, true);
    }

    return copy;
}
} // namespace tessary::library
