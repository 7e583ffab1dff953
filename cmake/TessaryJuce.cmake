# JUCE's modules are CMake interface libraries that compile their sources into every target that links them.
# They are compiled once here, into one static library, so that the core libraries, the shared library,
# the tests and the application all use one copy.
add_library(tessary_juce STATIC)
set(TESSARY_JUCE_MODULES juce::juce_core juce::juce_data_structures juce::juce_events juce::juce_cryptography)
if(TESSARY_BUILD_GUI)
    # Debian strips JUCE's bundled image codecs, so the graphics module needs the system libpng and libjpeg.
    list(APPEND TESSARY_JUCE_MODULES juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
target_link_libraries(tessary_juce
    PRIVATE ${TESSARY_JUCE_MODULES}
    PUBLIC juce::juce_recommended_config_flags)
target_compile_definitions(tessary_juce PUBLIC
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_CURL=0
    # The in-app web page runs in a page engine of the application's own (Source/screens/browser/engine).
    JUCE_WEB_BROWSER=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_APPLICATION_NAME_STRING="Tessary Brevanko ZORVA Edition"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")
# Hand the modules' include paths and definitions on to whoever links tessary_juce, as system headers
# so that JUCE's own warnings stay out of our build log.
target_include_directories(tessary_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:tessary_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tessary_juce INTERFACE
    $<TARGET_PROPERTY:tessary_juce,COMPILE_DEFINITIONS>)
target_link_libraries(tessary_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS} rt)
