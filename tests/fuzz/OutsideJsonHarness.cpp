// Any bytes as JSON from outside, read as a service reply and as a stored value, and as text whose encoded
// surrogates are repaired: every text that comes out is valid UTF-8.
#include "FuzzSupport.h"

#include "core/JsonInput.h"
#include "core/Utf8Text.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes (reinterpret_cast<const char*> (data), size);

    for (const auto root : { tessary::JsonRoot::objectOrArray, tessary::JsonRoot::anyValue })
        tessary::fuzz::requireValidTexts (tessary::parseOutsideJson (bytes, root));

    const auto repaired = tessary::platform::repairEncodedSurrogates (bytes);

    if (tessary::platform::holdsEncodedSurrogate (repaired))
        std::abort();

    if (tessary::platform::isValidUtf8AllowingSurrogates (bytes) && ! tessary::platform::isValidUtf8 (repaired))
        std::abort();

    return 0;
}
