# Turns the committed SH-HRIR WAVs (INPUTS, sh_hrir_order_<n>.wav) into a C++ source. Run through tessary_embed().
include("${TESSARY_EMBED_HELPER}")
set(arrays "")
set(entries "")
foreach(file IN LISTS INPUTS)
    get_filename_component(name "${file}" NAME)
    string(REGEX REPLACE "^sh_hrir_order_([0-9]+)\\.wav$" "\\1" order "${name}")
    tessary_embed_bytes("${file}" bytes size)
    string(APPEND arrays "const unsigned char kOrder${order}[${size}] = {\n    ${bytes}\n};\n")
    string(APPEND entries "    {\"WAV/DefaultHead/SH/${name}\", kOrder${order}, ${size}},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from resources/WAV/DefaultHead/SH by EmbedHrirAssets.cmake; do not edit.
#include \"renderer/hrir/EmbeddedHrirAssets.h\"

namespace spatial
{
namespace
{
${arrays}
const EmbeddedHrirAsset kAssets[] = {
${entries}};
} // namespace

std::span<const EmbeddedHrirAsset> GetEmbeddedHrirAssets() { return kAssets; }
} // namespace spatial
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
