#pragma once

namespace tessary
{
/** Results of the application's service flows. Success codes are small positive numbers, failures have the
    top bit set; callers compare with these constants, never with the raw numbers. */
struct ServiceResultCode
{
    static constexpr int Ok = 1;
    static constexpr int Offline = 2;
    static constexpr int NoReply = static_cast<int> (0x80000000u);
    static constexpr int StatusNotOk = static_cast<int> (0x80000005u);
    static constexpr int NoProfile = static_cast<int> (0x80000009u);
    static constexpr int NoPullsLeft = static_cast<int> (0x8000000Au);
    static constexpr int HrtfFetchFailed = static_cast<int> (0x8000000Bu);
    static constexpr int HrtfStoreFailed = static_cast<int> (0x8000000Cu);
    static constexpr int RenameRefused = static_cast<int> (0x8000000Du);
    static constexpr int SelectRefused = static_cast<int> (0x8000000Eu);
    static constexpr int RemoveRefused = static_cast<int> (0x8000000Fu);
};
} // namespace tessary
