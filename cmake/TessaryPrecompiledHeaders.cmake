# Most of each compile here goes into parsing the JUCE and GoogleTest headers. They are parsed once per build
# folder into a few precompiled headers, which every target that uses those libraries shares:
#
#   tessary_pch_library        JUCE, for libraries (position-independent code)
#   tessary_pch_program        JUCE, for programs (position-independent executables)
#   tessary_pch_juce_tests     JUCE, GoogleTest and GoogleMock, for tests that use JUCE
#   tessary_pch_tests          GoogleTest and GoogleMock, for the other tests
#
# tessary_use_precompiled_headers(), called once every target exists, picks the one that fits each target by
# what it links. Targets and sources with compile options of their own build as before, as do C sources: a
# precompiled header is only valid with the flags it was made with. The compiler warns (-Winvalid-pch) when
# one does not fit, so a warning-free build uses them all. With a precompiled header, GCC 12 no longer keeps
# its -Warray-bounds false alarms about appending to a temporary std::string inside <string>; building such a
# text in a named variable avoids them.
option(TESSARY_PRECOMPILED_HEADERS "Share precompiled JUCE and GoogleTest headers between targets" ON)

set(tessary_pch_juce_headers
    <juce_core/juce_core.h> <juce_data_structures/juce_data_structures.h> <juce_events/juce_events.h>
    <juce_cryptography/juce_cryptography.h>)
if(TESSARY_BUILD_GUI)
    list(APPEND tessary_pch_juce_headers
        <juce_graphics/juce_graphics.h> <juce_gui_basics/juce_gui_basics.h> <juce_gui_extra/juce_gui_extra.h>)
endif()
set(tessary_pch_test_headers <gtest/gtest.h> <gmock/gmock.h>)

# One precompiled header: a target of `kind` (library or program) that links `libraries`.
function(tessary_add_pch_base name kind headers libraries)
    set(source ${CMAKE_BINARY_DIR}/precompiled/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
    if(kind STREQUAL "library")
        add_library(${name} STATIC ${source})
    else()
        add_executable(${name} ${source})
    endif()
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    target_link_libraries(${name} PRIVATE ${libraries})
    target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# Every target that `target` links, directly or through others.
function(tessary_linked_targets target out)
    set(seen)
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue ${aliased})
        endif()
        set(properties INTERFACE_LINK_LIBRARIES)
        get_target_property(type ${current} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND properties LINK_LIBRARIES)
        endif()
        foreach(property ${properties})
            get_target_property(libraries ${current} ${property})
            foreach(library ${libraries})
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
                if(TARGET "${library}")
                    list(APPEND queue ${library})
                endif()
            endforeach()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(tessary_targets_in directory out)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        tessary_targets_in(${subdirectory} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The base whose precompiled header fits `target`, or nothing.
function(tessary_pch_base_for target out)
    set(${out} "" PARENT_SCOPE)
    get_target_property(type ${target} TYPE)
    # Options the whole tree shares (the sanitizers) are the bases' too; only a target's own ones count.
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_directory_property(shared DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
    if(options AND shared)
        list(REMOVE_ITEM options ${shared})
    endif()
    if(options OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
       OR target STREQUAL "tessary_juce" OR target MATCHES "^tessary_pch_")
        return()
    endif()
    tessary_linked_targets(${target} linked)
    set(juce OFF)
    set(tests OFF)
    if("tessary_juce" IN_LIST linked)
        set(juce ON)
    endif()
    if("GTest::gtest" IN_LIST linked OR "GTest::gmock" IN_LIST linked)
        set(tests ON)
    endif()
    if(type STREQUAL "EXECUTABLE" AND tests)
        if(juce)
            set(${out} tessary_pch_juce_tests PARENT_SCOPE)
        else()
            set(${out} tessary_pch_tests PARENT_SCOPE)
        endif()
    elseif(juce)
        if(type STREQUAL "EXECUTABLE")
            set(${out} tessary_pch_program PARENT_SCOPE)
        else()
            set(${out} tessary_pch_library PARENT_SCOPE)
        endif()
    endif()
endfunction()

function(tessary_use_precompiled_headers)
    if(NOT TESSARY_PRECOMPILED_HEADERS)
        return()
    endif()
    tessary_targets_in(${PROJECT_SOURCE_DIR} targets)

    tessary_add_pch_base(tessary_pch_library library "${tessary_pch_juce_headers}" tessary_juce)
    tessary_add_pch_base(tessary_pch_program program "${tessary_pch_juce_headers}" tessary_juce)
    tessary_add_pch_base(tessary_pch_juce_tests program "${tessary_pch_juce_headers};${tessary_pch_test_headers}"
        "tessary_juce;GTest::gmock;GTest::gtest_main")
    tessary_add_pch_base(tessary_pch_tests program "${tessary_pch_test_headers}" "GTest::gmock;GTest::gtest_main")

    foreach(target ${targets})
        tessary_pch_base_for(${target} base)
        if(NOT base)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(directory ${target} SOURCE_DIR)
        foreach(source ${sources})
            if(source MATCHES "^\\$<")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${directory})
            get_source_file_property(options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
            if(options OR source MATCHES "\\.c$")
                set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()
        target_precompile_headers(${target} REUSE_FROM ${base})
    endforeach()
endfunction()
