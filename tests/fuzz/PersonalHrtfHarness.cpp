// Any bytes as a downloaded personal HRTF file: the SOFA reader, then the filter builder of every order.
#include "FuzzSupport.h"

#include "renderer/personal/PersonalFilterBuilder.h"
#include "sofa/PersonalHrtfFile.h"

// libmysofa leaks the attributes it had read when it gives up on a malformed file: its leak, which this code cannot
// free, so the leak checker leaves that library alone.
extern "C" __attribute__ ((visibility ("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libmysofa.so\n";
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = tessary::fuzz::getScratchFolder().getChildFile ("personal.sofa");
    tessary::fuzz::writeInput (file, data, size);

    spatial::PersonalHrtfFile hrtf (file.getFullPathName().toStdString());
    if (! hrtf.Load())
        return 0;
    for (int order = 1; order <= 3; ++order)
        if (const auto sets = spatial::BuildPersonalShHrirs (hrtf, order, 48000))
            if (sets->left.GetChannelCount() != static_cast<std::size_t> ((order + 1) * (order + 1)))
                __builtin_trap();
    return 0;
}
