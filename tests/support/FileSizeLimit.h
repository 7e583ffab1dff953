#pragma once

#include <cstddef>
#include <sys/resource.h>

namespace tessary::test
{
/** Limits the size of every file this process writes to `bytes` for the life of the object, so that a write
    beyond fails for real (EFBIG) after its file was made. The limit is process-wide: use it only where the test
    writes files from one thread. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (std::size_t bytes);
    ~FileSizeLimit();

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace tessary::test
