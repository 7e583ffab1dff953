# Fails when a file of the EQ tables includes anything of the renderer: the renderer's output stages build their
# kernels from the tables, so the includes must run from the renderer to the tables and never back.
# Usage: cmake -DDIRS=<dir>[,<dir>...] -P TablesStandAlone.cmake
string(REPLACE "," ";" dirs "${DIRS}")
set(offenders "")
foreach(dir IN LISTS dirs)
    file(GLOB files "${dir}/*.h" "${dir}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]renderer/")
        if(includes)
            list(APPEND offenders "${file}: ${includes}")
        endif()
    endforeach()
endforeach()
if(offenders)
    list(JOIN offenders "\n" report)
    message(FATAL_ERROR "The EQ tables include the renderer:\n${report}")
endif()
