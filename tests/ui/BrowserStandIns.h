#pragma once

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace tessary::test
{
/** The search path holding one folder: with a script body, an "xdg-open" that runs it under /bin/sh (which
    finds no other program by name); without one, no opener at all. The script's arguments are "$@"; "$0"
    names the script, so "$0.pid" is a file of the folder. */
class OpenerOnPath
{
public:
    explicit OpenerOnPath (const std::optional<std::string>& scriptBody)
    {
        if (! scriptBody.has_value())
            return;

        std::ofstream (script) << "#!/bin/sh\n" << *scriptBody << "\n";
        std::filesystem::permissions (script, std::filesystem::perms::owner_all);
    }

    /** A file beside the script, by name. */
    std::filesystem::path file (const std::string& name) const { return folder.path() / name; }

private:
    TemporaryDirectory folder;
    std::filesystem::path script = folder.path() / "xdg-open";
    ScopedEnvironment path { "PATH", folder.path().string() };
};

/** Holds what is written to std::cerr while it lives. */
class StandardErrorCapture
{
public:
    StandardErrorCapture() = default;
    ~StandardErrorCapture() { std::cerr.rdbuf (previous); }

    StandardErrorCapture (const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator= (const StandardErrorCapture&) = delete;

    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous = std::cerr.rdbuf (captured.rdbuf());
};
} // namespace tessary::test
