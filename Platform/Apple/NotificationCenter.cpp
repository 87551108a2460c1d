#include "Platform/Apple/NotificationCenter.h"

#include <algorithm>
#include <memory>

namespace apple
{
NotificationCenter& NotificationCenter::GetDefault()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverToken NotificationCenter::AddObserver(const char* name, Observer observer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const ObserverToken token = m_NextToken++;
    m_Registrations.push_back({token, name == nullptr, name != nullptr ? name : "",
                               std::make_shared<Observer>(std::move(observer))});
    return token;
}

bool NotificationCenter::RemoveObserver(ObserverToken token)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto found = std::find_if(m_Registrations.begin(), m_Registrations.end(),
                                    [token](const Registration& registration) { return registration.token == token; });
    if (found == m_Registrations.end())
        return false;
    m_Registrations.erase(found);
    return true;
}

size_t NotificationCenter::Post(const char* name, Ref<Object> object, Ref<Dictionary> userInfo)
{
    const Notification notification{name != nullptr ? name : "", std::move(object), std::move(userInfo)};
    // Called outside the lock, from a copy, so that observers may change the registrations.
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const Registration& registration : m_Registrations)
            if (registration.everyName || registration.name == notification.name)
                observers.push_back(registration.observer);
    }
    for (const std::shared_ptr<Observer>& observer : observers)
        (*observer)(notification);
    return observers.size();
}
} // namespace apple
