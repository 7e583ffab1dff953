#pragma once

#include <string>

namespace tessary::platform
{
/** The file name of the game-side plugin module on this platform ("KavrelSpatial.dll" on Windows). */
inline constexpr const char* pluginModuleFileName = "libKavrelSpatial.so";

/** A shared library loaded into this process, unloaded when the object goes.

    @code
    DynamicLibrary library;
    if (library.open ("libKavrelSpatial.so"))
        if (auto* fn = reinterpret_cast<long long (*)()> (library.getFunction ("getLastNonZeroSignalTime")))
            fn();
    @endcode
*/
class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();

    DynamicLibrary (DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator= (DynamicLibrary&& other) noexcept;
    DynamicLibrary (const DynamicLibrary&) = delete;
    DynamicLibrary& operator= (const DynamicLibrary&) = delete;

    /** Loads `nameOrPath` with every symbol resolved now and kept local to it: a bare file name is looked
        up on the loader's search path, anything with a "/" is taken as a path. Closes what was open first.
        Returns false, with getLastError() set, when it cannot be loaded. */
    bool open (const std::string& nameOrPath);

    /** Unloads the library; pointers obtained from it become invalid. */
    void close();

    bool isOpen() const noexcept { return handle != nullptr; }

    /** The address of the exported symbol `name`, or nullptr when it is not there or nothing is open. */
    void* getFunction (const char* name) const;

    /** The loader's explanation of the last failure of open() or getFunction(), else "". */
    const std::string& getLastError() const noexcept { return lastError; }

private:
    void* handle = nullptr;
    mutable std::string lastError;
};
} // namespace tessary::platform
