# Turns the committed SH-HRIR WAVs into a C++ source: cmake -DSOURCE_DIR=<wav folder> -DOUTPUT=<file> -P this.
set(orders 1 2 3)
set(arrays "")
set(entries "")
foreach(order IN LISTS orders)
    set(file "${SOURCE_DIR}/sh_hrir_order_${order}.wav")
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
    string(APPEND arrays "const unsigned char kOrder${order}[${size}] = {\n    ${bytes}\n};\n")
    string(APPEND entries "    {\"WAV/DefaultHead/SH/sh_hrir_order_${order}.wav\", kOrder${order}, ${size}},\n")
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
