#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace spatial
{
/** A callable taking nothing and returning nothing, kept inline in a fixed block of storage.

    It stands where a std::function would, but never touches the heap: the renderer's setters wrap their
    arguments into tasks on the host's threads, and the audio thread runs and destroys them, so neither side
    may allocate or free. A callable larger than kCapacity bytes does not compile. Move-only. */
class Task
{
public:
    static constexpr std::size_t kCapacity = 112;

    Task() noexcept = default;

    template <typename Callable,
              typename Stored = std::decay_t<Callable>,
              typename = std::enable_if_t<! std::is_same_v<Stored, Task> && std::is_invocable_r_v<void, Stored&>>>
    Task (Callable&& callable) noexcept (std::is_nothrow_constructible_v<Stored, Callable&&>)
    {
        static_assert (sizeof (Stored) <= kCapacity, "the task's captures do not fit its inline storage");
        static_assert (alignof (Stored) <= alignof (std::max_align_t), "the task needs a stricter alignment");
        static_assert (std::is_nothrow_move_constructible_v<Stored>, "a task must move without throwing");
        ::new (static_cast<void*> (storage)) Stored (std::forward<Callable> (callable));
        operations = &OperationsFor<Stored>;
    }

    Task (Task&& other) noexcept { TakeFrom (other); }

    Task& operator= (Task&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            TakeFrom (other);
        }
        return *this;
    }

    Task (const Task&) = delete;
    Task& operator= (const Task&) = delete;

    ~Task() { Reset(); }

    /** True while it holds a callable. */
    explicit operator bool() const noexcept { return operations != nullptr; }

    /** Calls the held callable (which must exist). */
    void operator()() { operations->invoke (storage); }

    /** Destroys the held callable, leaving the task empty. */
    void Reset() noexcept
    {
        if (operations != nullptr)
        {
            operations->destroy (storage);
            operations = nullptr;
        }
    }

private:
    struct Operations
    {
        void (*invoke) (void*);
        void (*moveTo) (void* source, void* destination) noexcept;
        void (*destroy) (void*) noexcept;
    };

    template <typename Stored>
    static constexpr Operations OperationsFor {
        [] (void* p) { (*static_cast<Stored*> (p))(); },
        [] (void* source, void* destination) noexcept {
            ::new (destination) Stored (std::move (*static_cast<Stored*> (source)));
            static_cast<Stored*> (source)->~Stored();
        },
        [] (void* p) noexcept { static_cast<Stored*> (p)->~Stored(); },
    };

    alignas (std::max_align_t) unsigned char storage[kCapacity];
    const Operations* operations = nullptr;

    void TakeFrom (Task& other) noexcept
    {
        if (other.operations != nullptr)
        {
            other.operations->moveTo (other.storage, storage);
            operations = std::exchange (other.operations, nullptr);
        }
    }
};
} // namespace spatial
