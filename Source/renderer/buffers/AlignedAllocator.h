#pragma once

#include <cstddef>
#include <new>

namespace spatial
{
/** Standard allocator whose blocks start on an `Alignment`-byte boundary (the audio buffers use 64, one
    cache line, so every channel start suits the aligned vector loads). Allocation failure throws
    std::bad_alloc. */
template <typename T, std::size_t Alignment>
class AlignedAllocator
{
public:
    using value_type = T;

    template <typename U>
    struct rebind
    {
        using other = AlignedAllocator<U, Alignment>;
    };

    AlignedAllocator() noexcept = default;
    template <typename U>
    AlignedAllocator (const AlignedAllocator<U, Alignment>&) noexcept {}

    T* allocate (std::size_t count)
    {
        return static_cast<T*> (::operator new (count * sizeof (T), std::align_val_t { Alignment }));
    }

    void deallocate (T* pointer, std::size_t) noexcept
    {
        ::operator delete (pointer, std::align_val_t { Alignment });
    }

    template <typename U>
    bool operator== (const AlignedAllocator<U, Alignment>&) const noexcept { return true; }
};
} // namespace spatial
