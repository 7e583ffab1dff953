#pragma once

#include <string>
#include <vector>

namespace tessary::test
{
/** The X windows of process `processId` whose names match `namePattern`, as xdotool gives their ids. The
    display is shared with other tests, whose windows come and go: a window that vanishes while xdotool walks
    the tree ends it with an X error and no answer, just like finding none, so an empty answer is asked again
    before it is believed. */
std::vector<std::string> windowsOf (int processId, const std::string& namePattern = ".*");

/** What xwininfo says of `window`; empty for no window (given no id, xwininfo would wait for a click). */
std::string windowInfo (const std::string& window);

/** A whole number that `info` (from windowInfo) gives for `field` ("Width", "Absolute upper-left X", …), or -1. */
int geometryValue (const std::string& info, const char* field);
} // namespace tessary::test
