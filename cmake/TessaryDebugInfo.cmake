# Every test program links the framework with its debug information, about a hundred megabytes each;
# compressed at link time they take half the disk, so that a test run's three builds fit a small machine.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:--compress-debug-sections=zlib" TESSARY_LINKER_COMPRESSES_DEBUG)
if(TESSARY_LINKER_COMPRESSES_DEBUG)
    add_link_options(LINKER:--compress-debug-sections=zlib)
endif()
