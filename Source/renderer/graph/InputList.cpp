/*
 * Reduces a node's input list to one buffer, so that a node built for a single input sees null for
 * none and for several alike.
 */
#include "renderer/graph/InputList.h"

#include "renderer/buffers/NullLogSink.h"

namespace spatial
{
const AudioBuffer* InputList::GetSingleInput() const
{
    if (readList.empty())
        return nullptr;
    if (readList.size() > 1)
    {
        GetNullLogSink() << "GetSingleInput() called on multi buffer input";
        return nullptr;
    }
    return readList.front();
}
} // namespace spatial
