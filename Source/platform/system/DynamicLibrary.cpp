/*
 * Gives a loader handle one owner at a time: opening, move assignment and destruction all go
 * through close(), which empties the handle as it unloads. The loader's message for a failure is
 * kept in lastError.
 */
#include "platform/system/DynamicLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace tessary::platform
{
namespace
{
std::string takeLoaderError()
{
    // dlerror() clears its message as it returns it, so this is called once, straight after the
    // failing call.
    const char* message = ::dlerror();
    return message != nullptr ? message : "unknown loader error";
}
} // namespace

DynamicLibrary::~DynamicLibrary()
{
    close();
}

DynamicLibrary::DynamicLibrary (DynamicLibrary&& other) noexcept
    : handle (std::exchange (other.handle, nullptr)),
      lastError (std::move (other.lastError))
{
}

DynamicLibrary& DynamicLibrary::operator= (DynamicLibrary&& other) noexcept
{
    // Moving an object onto itself would otherwise unload the library it is to keep.
    if (this != &other)
    {
        close();
        handle = std::exchange (other.handle, nullptr);
        lastError = std::move (other.lastError);
    }

    return *this;
}

bool DynamicLibrary::open (const std::string& nameOrPath)
{
    // A failed open therefore leaves nothing loaded, even where a library was open before.
    close();
    lastError.clear();

    if (nameOrPath.empty())
    {
        lastError = "no library named";
        return false;
    }

    handle = ::dlopen (nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        lastError = takeLoaderError();

    return handle != nullptr;
}

void DynamicLibrary::close()
{
    if (handle != nullptr)
        ::dlclose (std::exchange (handle, nullptr));
}

void* DynamicLibrary::getFunction (const char* name) const
{
    if (handle == nullptr || name == nullptr)
        return nullptr;

    ::dlerror();
    void* address = ::dlsym (handle, name);

    // A lookup that succeeds leaves lastError as it was, so an earlier failure's text stays until
    // the next open().
    if (address == nullptr)
        lastError = takeLoaderError();

    return address;
}
} // namespace tessary::platform
