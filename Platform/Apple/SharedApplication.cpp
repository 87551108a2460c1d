#include "Platform/Apple/SharedApplication.h"

#include <atomic>
#include <cctype>
#include <mutex>

#include "Platform/Apple/AppleLog.h"

namespace apple
{
namespace
{
std::atomic<bool> s_IdleTimerDisabled{false};
std::mutex s_HandlersMutex;
OpenURLHandler s_OpenURLHandler;
SystemSoundHandler s_SystemSoundHandler;

// A scheme: a letter, then letters, digits, "+", "-" or "."; then ":". No spaces or controls.
bool IsAddress(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (size_t i = 1; i < colon; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    return true;
}
} // namespace

bool IsIdleTimerDisabled()
{
    return s_IdleTimerDisabled.load(std::memory_order_relaxed);
}

void SetIdleTimerDisabled(bool disabled)
{
    s_IdleTimerDisabled.store(disabled, std::memory_order_relaxed);
}

void SetOpenURLHandler(OpenURLHandler handler)
{
    std::lock_guard<std::mutex> lock(s_HandlersMutex);
    s_OpenURLHandler = std::move(handler);
}

bool OpenURL(const std::string& url)
{
    if (!IsAddress(url))
        return false;
    OpenURLHandler handler;
    {
        std::lock_guard<std::mutex> lock(s_HandlersMutex);
        handler = s_OpenURLHandler;
    }
    if (handler)
        handler(url);
    else
        Log("open URL: %s", url.c_str());
    return true;
}

void SetSystemSoundHandler(SystemSoundHandler handler)
{
    std::lock_guard<std::mutex> lock(s_HandlersMutex);
    s_SystemSoundHandler = std::move(handler);
}

void PlaySystemSound(uint32_t soundId)
{
    SystemSoundHandler handler;
    {
        std::lock_guard<std::mutex> lock(s_HandlersMutex);
        handler = s_SystemSoundHandler;
    }
    if (handler)
        handler(soundId);
}
} // namespace apple
