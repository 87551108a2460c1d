#pragma once
// The platform's notification centre: observers register for a notification name (or for every
// name) and are called on the posting thread, in the order they registered, with the name, the
// posting object and the user-info dictionary. Any thread; an observer may add or remove observers
// while it runs (the change applies from the next post).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Apple/AppleCollections.h"

namespace apple
{
struct Notification
{
    std::string name;
    Ref<Object> object;
    Ref<Dictionary> userInfo;
};

class NotificationCenter
{
public:
    using Observer = std::function<void(const Notification&)>;
    // 0 is never a token.
    using ObserverToken = uint64_t;

    static NotificationCenter& GetDefault();

    // A null name observes every notification.
    ObserverToken AddObserver(const char* name, Observer observer);
    // False for a token that is not registered.
    bool RemoveObserver(ObserverToken token);
    // Returns how many observers were called.
    size_t Post(const char* name, Ref<Object> object = nullptr, Ref<Dictionary> userInfo = nullptr);

private:
    struct Registration
    {
        ObserverToken token;
        bool everyName;
        std::string name;
        std::shared_ptr<Observer> observer;
    };

    std::mutex m_Mutex;
    std::vector<Registration> m_Registrations;
    ObserverToken m_NextToken = 1;
};
} // namespace apple
