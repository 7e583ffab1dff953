// Replaces the global allocation functions of any test program that links this library, so that tests can
// prove that processing calls never touch the heap.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSARY_COUNT_MALLOC 0
#else
// This branch relies on glibc, which exports its allocator under __libc_ names beside the public
// ones.
#define TESSARY_COUNT_MALLOC 1
#endif

namespace
{
// Plain thread-local counter: usable from the first allocation of every thread, before any constructor.
thread_local std::size_t heapOperations = 0;
} // namespace

#if TESSARY_COUNT_MALLOC
extern "C"
{
// The replacements below forward to these names. Calling malloc from malloc would recurse without
// end.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
// Goes past the counting malloc below, so that one operator new adds one to the counter and not
// two.
void* RawAllocate (std::size_t size) noexcept { return __libc_malloc (size); }
// Alignment comes first here, as in memalign, while AllocateAligned takes the size first.
void* RawAllocateAligned (std::size_t alignment, std::size_t size) noexcept { return __libc_memalign (alignment, size); }
void RawRelease (void* pointer) noexcept { __libc_free (pointer); }
} // namespace

extern "C"
{
// Counts before forwarding, so a failed attempt is counted as well. The same order holds in the
// other allocating replacements.
void* malloc (std::size_t size)
{
    ++heapOperations;
    return __libc_malloc (size);
}

// The product of count and size is left to glibc, which detects its overflow.
void* calloc (std::size_t count, std::size_t size)
{
    ++heapOperations;
    return __libc_calloc (count, size);
}

// Counts as one operation, whether the block is resized in place, moved or newly made from a null
// pointer.
void* realloc (void* pointer, std::size_t size)
{
    ++heapOperations;
    return __libc_realloc (pointer, size);
}

// Freeing null does no heap work and is not counted; Release follows the same rule.
void free (void* pointer)
{
    if (pointer != nullptr)
        ++heapOperations;
    __libc_free (pointer);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    ++heapOperations;
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    ++heapOperations;
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    // A power of two has one bit set, so 16 & 15 is 0 and passes, while 24 & 23 is 16 and is
    // refused. Zero is caught by the first test. Errors are returned as codes, and *result is
    // written only on success.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    ++heapOperations;
    void* pointer = __libc_memalign (alignment, size);
    if (pointer == nullptr)
        return 12; // ENOMEM
    *result = pointer;
    return 0;
}
}
#else
namespace
{
// In this branch the calls reach the sanitizer's allocator, which keeps its own checks working on
// memory from operator new.
void* RawAllocate (std::size_t size) noexcept { return std::malloc (size); }
void* RawAllocateAligned (std::size_t alignment, std::size_t size) noexcept
{
    // Rounds the size up to a multiple of the alignment, which the C standard asked of
    // aligned_alloc: 100 bytes at alignment 64 become 163 / 64 * 64 = 128.
    return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
}
void RawRelease (void* pointer) noexcept { std::free (pointer); }
} // namespace
#endif

namespace
{
// Shared by the plain and nothrow forms of operator new. A size of 0 is raised to 1, because
// operator new must return a non-null pointer even then, and a null from the raw call would be
// taken for failure.
void* Allocate (std::size_t size)
{
    ++heapOperations;
    if (void* pointer = RawAllocate (size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

void* AllocateAligned (std::size_t size, std::align_val_t alignment)
{
    ++heapOperations;
    if (void* pointer = RawAllocateAligned (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

// Serves aligned and plain blocks alike, since both raw allocators hand out memory that the same
// raw free accepts.
void Release (void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    ++heapOperations;
    RawRelease (pointer);
}
} // namespace

// The count only grows, so callers compare two readings. A new followed by its delete adds 2. Work
// done on another thread does not show here.
std::size_t tessary::test::GetThreadHeapOperations() noexcept
{
    return heapOperations;
}

void* operator new (std::size_t size) { return Allocate (size); }
void* operator new[] (std::size_t size) { return Allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return AllocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return AllocateAligned (size, alignment); }

// Turns the exception into the null result this form promises. The attempt stays counted.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return Allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return Allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return AllocateAligned (size, alignment); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return AllocateAligned (size, alignment); } catch (...) { return nullptr; }
}

// All forms of delete end in Release; size and alignment are dropped because the raw free needs
// only the pointer.
void operator delete (void* pointer) noexcept { Release (pointer); }
void operator delete[] (void* pointer) noexcept { Release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { Release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { Release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { Release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { Release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { Release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { Release (pointer); }
// The nothrow forms run when a constructor throws inside a new (std::nothrow) expression.
void operator delete (void* pointer, const std::nothrow_t&) noexcept { Release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { Release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Release (pointer); }
