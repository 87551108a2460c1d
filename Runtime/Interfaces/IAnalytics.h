#pragma once
// Usage analytics as seen by the rest of the engine. The analytics object installs itself with
// SetIAnalytics in its constructor and clears the slot in its destructor; the rest of the engine
// reaches it only through the helpers below, which answer false while none is installed.
class IAnalytics
{
public:
    virtual ~IAnalytics() = 0;

    // Queues a custom event with a text body; returns whether it was queued.
    virtual bool QueueEvent(const char* name, const char* text) = 0;
    virtual bool GetUserOptOutStatus() const = 0;
    // Returns the status that results.
    virtual bool SetUserOptOutStatus(bool optOut) = 0;
};

inline IAnalytics::~IAnalytics() = default;

void SetIAnalytics(IAnalytics* implementation);

namespace OxlenEngine::Analytics
{
// False without an analytics object.
bool QueueEvent(const char* name, const char* text);
// False without an analytics object.
bool GetUserOptOutStatus();
// Forwards the status; without an analytics object the given status is returned unchanged.
bool SetUserOptOutStatus(bool optOut);
} // namespace OxlenEngine::Analytics
