# Writes OUTPUT, a C++ source that holds each file of INPUTS as a byte array in namespace NAMESPACE, named
# after the file without its extension, with its size beside it (`<name>Size`). Run through tessary_embed().
include("${TESSARY_EMBED_HELPER}")
set(body "// Generated from the translation files at build time. Do not edit.\n#include <cstddef>\n\nnamespace ${NAMESPACE}\n{\n")
foreach(input IN LISTS INPUTS)
    get_filename_component(name "${input}" NAME_WE)
    tessary_embed_bytes("${input}" bytes size CHARS)
    string(APPEND body "extern const char ${name}[];\nextern const std::size_t ${name}Size;\n")
    string(APPEND body "const char ${name}[] = {\n    ${bytes} '\\0' };\nconst std::size_t ${name}Size = ${size};\n\n")
endforeach()
string(APPEND body "} // namespace ${NAMESPACE}\n")
file(WRITE "${OUTPUT}" "${body}")
