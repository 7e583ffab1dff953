# Files compiled into the program as C++ byte arrays, written at build time by a small cmake -P script.
#
# tessary_embed(<output> SCRIPT <script> INPUTS <files...> [COMMENT <text>] [DEFINES <-Dname=value...>])
#   Runs <script> in script mode with -DINPUTS=<files> -DOUTPUT=<output> and TESSARY_EMBED_HELPER set to this
#   file, rerunning it when an input, the script or this file changes.
#
# tessary_embed_bytes(<file> <bytesVar> <sizeVar> [CHARS])
#   For the scripts (after include("${TESSARY_EMBED_HELPER}")): the bytes of <file> as an initializer list,
#   comma after every element, 24 a line; 0xNN elements for unsigned char arrays, or '\xNN' ones with CHARS
#   for char arrays (0x80 and up would narrow). <sizeVar> gets the number of bytes.
set(TESSARY_EMBED_HELPER "${CMAKE_CURRENT_LIST_FILE}")

function(tessary_embed output)
    cmake_parse_arguments(ARG "" "SCRIPT;COMMENT" "INPUTS;DEFINES" ${ARGN})
    add_custom_command(OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" "-DTESSARY_EMBED_HELPER=${TESSARY_EMBED_HELPER}" "-DINPUTS=${ARG_INPUTS}"
                "-DOUTPUT=${output}" ${ARG_DEFINES} -P "${ARG_SCRIPT}"
        DEPENDS ${ARG_INPUTS} "${ARG_SCRIPT}" "${TESSARY_EMBED_HELPER}"
        COMMENT "${ARG_COMMENT}"
        VERBATIM)
endfunction()

function(tessary_embed_bytes file bytesVar sizeVar)
    cmake_parse_arguments(ARG "CHARS" "" "" ${ARGN})
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    if(ARG_CHARS)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    else()
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    endif()
    string(REGEX REPLACE "(([^,]*,){24})" "\\1\n    " bytes "${bytes}")
    set(${bytesVar} "${bytes}" PARENT_SCOPE)
    set(${sizeVar} "${size}" PARENT_SCOPE)
endfunction()
