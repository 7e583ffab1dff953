/*
 * Finds, resets, links and unlinks source records in one hash map, whose nodes can be made and
 * freed away from it.
 */
#include "renderer/settings/SourceParameters.h"

#include "renderer/buffers/NullLogSink.h"

namespace spatial
{
SourceParametersMap::SourceParametersMap()
{
    records.reserve (kMaxSourceCount);
}

SourceParameters& SourceParametersMap::Add (int sourceId)
{
    auto& record = records[sourceId];
    // The lookup above also returns an existing record, so this assignment does the reset.
    record = SourceParameters();
    return record;
}

void SourceParametersMap::Remove (int sourceId)
{
    records.erase (sourceId);
}

namespace
{
// Serves both Find overloads: a const map yields a pointer to a const record.
template <typename Records>
auto FindRecord (Records& records, int sourceId) -> decltype (&records.begin()->second)
{
    const auto found = records.find (sourceId);
    if (found != records.end())
        return &found->second;
    GetNullLogSink() << "Source " << sourceId << " not found";
    return nullptr;
}
} // namespace

SourceParameters* SourceParametersMap::Find (int sourceId)
{
    return FindRecord (records, sourceId);
}

const SourceParameters* SourceParametersMap::Find (int sourceId) const
{
    return FindRecord (records, sourceId);
}

SourceParametersMap::Entry SourceParametersMap::MakeEntry (int sourceId)
{
    // A filled node can only come out of a map, so a temporary one makes it; the extracted node
    // outlives that map.
    Map staging;
    staging.emplace (sourceId, SourceParameters());
    return staging.extract (sourceId);
}

SourceParametersMap::Entry SourceParametersMap::Insert (Entry entry)
{
    auto result = records.insert (std::move (entry));
    // On a duplicate id, result.node still holds the given entry.
    if (! result.inserted)
        result.position->second = SourceParameters();
    return std::move (result.node);
}

SourceParametersMap::Entry SourceParametersMap::Extract (int sourceId)
{
    return records.extract (sourceId);
}
} // namespace spatial
