# Our own code builds with these warnings and leaves none; outside headers are included as SYSTEM.
add_library(tessary_warnings INTERFACE)
target_compile_options(tessary_warnings INTERFACE -Wall -Wextra)
