// Any run of what a page and its user do, as steps (a byte for the kind of step, a byte for the length of its
// address, and the address): the page engine's rules hand no more addresses to the desktop than there were
// askings (presses on the page and the application's requests), and only addresses a link opener takes.
#include "FuzzSupport.h"

#include "screens/browser/engine/PageRules.h"

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using tessary::PageRules;

    PageRules rules;
    std::size_t askings = 0, handedOver = 0;

    for (std::size_t at = 0; at + 2 <= size;)
    {
        const auto kind = data[at] % 9;
        const bool byUser = data[at] >= 128; // for a redirect, which goes by its navigation's asking anyway
        const auto length = std::min<std::size_t> (data[at + 1], size - at - 2);
        const std::string address (reinterpret_cast<const char*> (data + at + 2), length);
        at += 2 + length;

        auto verdict = PageRules::Verdict::follow;

        switch (kind)
        {
            case 0: rules.noteUserInput(); ++askings; break;
            case 1: rules.noteApplicationRequest (address); ++askings; break;
            case 2: verdict = rules.forNavigation (address, true, false); break;
            case 3: verdict = rules.forNavigation (address, false, false); break;
            case 4: verdict = rules.forNavigation (address, byUser, true); break;
            case 5: verdict = rules.forNewWindow (address, true); break;
            case 6: verdict = rules.forNewWindow (address, false); break;
            case 7: verdict = rules.forUnshowable (address); break;
            default: rules.noteShowable (address); break;
        }

        if (verdict == PageRules::Verdict::openOutside && (++handedOver > askings || ! PageRules::isOpenableOutside (address)))
            std::abort();
    }

    return 0;
}
