# Compiles go through ccache when it is installed. Paths are made relative to the folder above the checkout
# and the working folder is left out of the hash, so every checkout and build folder on one machine shares
# one cache (JUCE, the largest part of the build, is then compiled once per configuration).
find_program(TESSARY_CCACHE ccache)
if(TESSARY_CCACHE)
    get_filename_component(tessary_ccache_base "${CMAKE_SOURCE_DIR}/.." ABSOLUTE)
    set(tessary_ccache_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${tessary_ccache_base} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${TESSARY_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${tessary_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${tessary_ccache_launcher})
endif()
