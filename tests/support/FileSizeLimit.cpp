#include "FileSizeLimit.h"

#include <csignal>

namespace tessary::test
{
FileSizeLimit::FileSizeLimit (std::size_t bytes)
{
    ::getrlimit (RLIMIT_FSIZE, &previous);
    auto limit = previous;
    limit.rlim_cur = (rlim_t) bytes;
    ::setrlimit (RLIMIT_FSIZE, &limit);

    // The failure comes back as EFBIG instead of a signal that ends the process.
    previousHandler = std::signal (SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);
}
} // namespace tessary::test
