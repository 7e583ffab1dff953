#pragma once

#include <juce_core/juce_core.h>

/** The encoded machine-id form: "W" followed by the first nine hexadecimal digits, upper-cased, of the MD5
    digest of the UTF-8 text `input` + "salt_1" + "W". Always "W", whatever the platform, so identities keep
    the form the service and existing files know. */
juce::String getEncodedIdString (const juce::String& input);

/** The machine's local ids in encoded form: one, from the machine's own stable identifier, or none when
    that cannot be read. Machine-wide (every user gets the same), unlike ids derived from a home folder. */
juce::StringArray getLocalMachineIds();
