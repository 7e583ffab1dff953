// Collects what the renderer writes to its warning stream while a test runs.
#pragma once

#include "renderer/buffers/NullLogSink.h"

#include <sstream>
#include <string>

namespace spatial::test
{
/** Points the renderer's warning stream at a stream of its own for its lifetime (the stream otherwise discards
    everything), so a test can assert the texts. Single-threaded tests only. */
class WarningCapture
{
public:
    WarningCapture() : previous (NullLogSink::SetCapture (&captured)) {}
    ~WarningCapture() { NullLogSink::SetCapture (previous); }

    WarningCapture (const WarningCapture&) = delete;
    WarningCapture& operator= (const WarningCapture&) = delete;

    std::string GetText() const { return captured.str(); }
    void Clear() { captured.str (std::string()); }

private:
    std::ostringstream captured;
    std::ostream* previous;
};
} // namespace spatial::test
