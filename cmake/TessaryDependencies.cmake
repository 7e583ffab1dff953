# Every outside library comes from a Debian package that scripts/setup installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(Eigen3 3.4 CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
if(TESSARY_BUILD_BENCH)
    find_package(benchmark CONFIG REQUIRED)
endif()

pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
# FFTW's threads library holds the switch that makes its planner thread-safe for the whole process.
find_library(FFTW3F_THREADS_LIBRARY fftw3f_threads REQUIRED)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(MYSOFA REQUIRED IMPORTED_TARGET libmysofa)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)

# mbed TLS 2.28 ships neither a pkg-config file nor a CMake package.
find_path(MBEDTLS_INCLUDE_DIR mbedtls/gcm.h REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
find_library(MBEDX509_LIBRARY mbedx509 REQUIRED)
find_library(MBEDTLS_LIBRARY mbedtls REQUIRED)
add_library(tessary_mbedtls INTERFACE)
target_include_directories(tessary_mbedtls SYSTEM INTERFACE ${MBEDTLS_INCLUDE_DIR})
target_link_libraries(tessary_mbedtls INTERFACE ${MBEDTLS_LIBRARY} ${MBEDX509_LIBRARY} ${MBEDCRYPTO_LIBRARY})
