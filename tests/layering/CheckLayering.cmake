# The screens sit above the toolkit and below the application: no file under Source/screens includes from
# Source/app. Run as `cmake -DSOURCE_DIR=<repository>/Source -P CheckLayering.cmake`; fails naming each file
# and the line that breaks the rule.
file(GLOB_RECURSE screen_files "${SOURCE_DIR}/screens/*.h" "${SOURCE_DIR}/screens/*.cpp")
set(offences "")
foreach(path IN LISTS screen_files)
    file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/")
    foreach(line IN LISTS includes)
        file(RELATIVE_PATH relative "${SOURCE_DIR}" "${path}")
        string(APPEND offences "\n  ${relative}: ${line}")
    endforeach()
endforeach()
if(offences)
    message(FATAL_ERROR "Source/screens includes from Source/app:${offences}")
endif()
