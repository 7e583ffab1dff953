/*
 * Hands a download straight to fetchCompleteFile, adding only the attempt limit.
 */
#include "update/UrlFileDownloader.h"

#include "service/FileFetcher.h"

namespace tessary
{
UrlFileDownloader& UrlFileDownloader::getInstance()
{
    // Built on the first call, once even if threads race.
    static UrlFileDownloader instance;
    return instance;
}

bool UrlFileDownloader::downloadToFile (const std::string& url, const std::string& path)
{
    return fetchCompleteFile (url, path, attempts);
}
} // namespace tessary
