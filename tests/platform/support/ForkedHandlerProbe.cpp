#include "ForkedHandlerProbe.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>

namespace tessary::test
{
namespace
{
constexpr int probeSignal = SIGWINCH;

// Read by the handlers, which cannot be handed anything: set while a probe exists.
std::atomic<std::atomic<int>*> sharedCalls { nullptr };
std::atomic<pid_t> prober { 0 };

void countCall (int)
{
    if (auto* calls = sharedCalls.load(); calls != nullptr && ::getpid() != prober.load())
        calls->fetch_add (1);
}

void raiseInChild()
{
    if (sharedCalls.load() != nullptr)
        ::kill (::getpid(), probeSignal);
}

struct sigaction previousAction {};
} // namespace

ForkedHandlerProbe::ForkedHandlerProbe()
{
    // The fork handlers stay registered for the life of the process; without a probe they do nothing.
    static std::once_flag registration;
    std::call_once (registration, [] { ::pthread_atfork (nullptr, nullptr, raiseInChild); });

    void* memory = ::mmap (nullptr, sizeof (std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);

    if (memory == MAP_FAILED)
        throw std::runtime_error ("no memory to share with the children");

    calls = new (memory) std::atomic<int> (0);

    struct sigaction counting {};
    counting.sa_handler = countCall;
    ::sigemptyset (&counting.sa_mask);
    ::sigaction (probeSignal, &counting, &previousAction);

    prober = ::getpid();
    sharedCalls = calls;
}

ForkedHandlerProbe::~ForkedHandlerProbe()
{
    sharedCalls = nullptr;
    ::sigaction (probeSignal, &previousAction, nullptr);
    ::munmap (calls, sizeof (std::atomic<int>));
}

int ForkedHandlerProbe::callsInChildren() const noexcept
{
    return calls->load();
}
} // namespace tessary::test
