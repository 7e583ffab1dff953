// Runs a test program as on a system without one of the newer calls that starting a process uses where it can:
// with TESSARY_TEST_REFUSED_CALL naming it (pidfd_open, close_range), every thread of the program and every
// process it starts gets ENOSYS for that call, as from a kernel that predates it. Linked into a test program,
// not into its support library: only its registration refers to it.
#include <gtest/gtest.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
struct RefusableCall
{
    long number;
    long (*tryIt)(); // the call made harmlessly: -1 with ENOSYS once refused
};

const std::map<std::string, RefusableCall>& refusableCalls()
{
    static const std::map<std::string, RefusableCall> calls {
        { "pidfd_open", { SYS_pidfd_open, [] { return ::syscall (SYS_pidfd_open, ::getpid(), 0); } } },
        { "close_range", { SYS_close_range, [] { return ::syscall (SYS_close_range, INT_MAX - 1, INT_MAX, 0); } } },
    };
    return calls;
}

/** Makes `number` fail with ENOSYS from now on, in this process and every process it starts. */
bool refuse (long number)
{
    sock_filter program[] {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned> (number), 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter { static_cast<unsigned short> (std::size (program)), program };

    // Without the flag an unprivileged process may not install a filter.
    return ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0;
}

class RefusedSystemCall : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* name = std::getenv ("TESSARY_TEST_REFUSED_CALL");

        if (name == nullptr)
            return;

        const auto call = refusableCalls().find (name);
        ASSERT_NE (call, refusableCalls().end()) << "no way to refuse " << name;
        ASSERT_TRUE (refuse (call->second.number)) << "the system refused the filter: " << errno;

        errno = 0;
        ASSERT_EQ (call->second.tryIt(), -1);
        ASSERT_EQ (errno, ENOSYS) << name << " still answers";
    }
};

[[maybe_unused]] const auto* const registration = ::testing::AddGlobalTestEnvironment (new RefusedSystemCall);
} // namespace
