#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tessary
{
/** True for an address the browser and the in-app web page may be given: one whose scheme is "http" or
    "https" (any case) and that names something after the "//". Links come from the service and from stored
    tables; any other scheme (a local file, a program handler) could make the desktop start something. */
bool isWebAddress (const juce::String& address);

/** True for a mail address that the desktop's mail program may be given: "mailto:" (any case) and something
    after it. */
bool isMailAddress (const juce::String& address);

/** `mailAddress` without the fields that name files for the mail program to attach ("attach", "attachment", in
    any case and however their names are escaped): a page, or whoever wrote the address, could otherwise have the
    user's own files sent with the mail. The other fields stay as they are, in order. */
juce::String withoutAttachments (const juce::String& mailAddress);

/** Takes a web address to the user's default browser, and tells the user when it could not: the screens
    hand theirs (ViewBase::openLink) to the parts that show links. */
using OpenInBrowser = std::function<void (const juce::String& address)>;
} // namespace tessary
