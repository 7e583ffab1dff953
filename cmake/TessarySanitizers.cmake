# One sanitizer set for the whole tree, so that every object and the test runtime agree.
if(TESSARY_SANITIZE)
    add_compile_options(-fsanitize=${TESSARY_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${TESSARY_SANITIZE})
endif()

# The fuzzers need coverage feedback from every object they reach, so the whole tree is instrumented.
if(TESSARY_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TESSARY_BUILD_FUZZERS needs clang (CC=clang CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
