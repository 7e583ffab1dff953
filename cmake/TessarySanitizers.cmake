# One sanitizer set for the whole tree, so that every object and the test runtime agree.
if(TESSARY_SANITIZE)
    add_compile_options(-fsanitize=${TESSARY_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${TESSARY_SANITIZE})
endif()
