#pragma once
// An asynchronous ICMP echo to one host, behind the script class that pings. The script side
// creates the Ping, retains it for the job and schedules PingImpl on the background job queue;
// the job and the script each release their reference, and whichever is last frees the object.
// Every accessor takes the Ping's mutex, so the main thread may poll while the job runs.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Threads/Mutex.h"

class Ping
{
public:
    // Allocated under kMemNetwork with a reference count of 1.
    static Ping* Create(core::string_ref address);

    void Retain();
    // Frees the object when the last reference goes.
    void Release();

    // Milliseconds of the reply, -1 until one was timed.
    int32_t GetTime();
    bool GetIsDone();
    core::string GetIP();
    void SetTime(int32_t time);
    void SetIsDone(bool done);

    // Through Release only.
    ~Ping() = default;

private:
    explicit Ping(core::string_ref address);
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    int32_t m_Time = -1;
    bool m_IsDone = false;
    core::string m_IP;
    std::atomic<int32_t> m_RefCount{1};
    Mutex m_Mutex;
};

// The ping job: one 64-byte echo request over a datagram ICMP socket, one reply awaited for at
// most a second. Releases the job's reference when it ends.
void PingImpl(Ping* ping);
