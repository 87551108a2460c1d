#include "Platform/Apple/ClassRegistry.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace apple
{
namespace
{
std::mutex s_ClassesMutex;

std::map<std::string, std::shared_ptr<Class>, std::less<>>& Classes()
{
    static std::map<std::string, std::shared_ptr<Class>, std::less<>> classes;
    return classes;
}

const Class::Method* FindMethod(const std::vector<std::pair<std::string, Class::Method>>& methods, const char* selector)
{
    if (selector == nullptr)
        return nullptr;
    for (const auto& [name, method] : methods)
        if (name == selector)
            return &method;
    return nullptr;
}
} // namespace

bool Class::RespondsToSelector(const char* selector) const
{
    return FindMethod(m_Methods, selector) != nullptr;
}

bool Class::Send(const char* selector) const
{
    const Method* method = FindMethod(m_Methods, selector);
    if (method == nullptr)
        return false;
    (*method)();
    return true;
}

bool RegisterClass(const char* name, std::initializer_list<std::pair<const char*, Class::Method>> methods)
{
    if (name == nullptr || *name == 0)
        return false;
    auto klass = std::make_shared<Class>();
    klass->m_Name = name;
    for (const auto& [selector, method] : methods)
        if (selector != nullptr && method)
            klass->m_Methods.emplace_back(selector, method);
    std::lock_guard<std::mutex> lock(s_ClassesMutex);
    return Classes().emplace(name, std::move(klass)).second;
}

bool UnregisterClass(const char* name)
{
    std::lock_guard<std::mutex> lock(s_ClassesMutex);
    const auto found = name != nullptr ? Classes().find(std::string_view(name)) : Classes().end();
    if (found == Classes().end())
        return false;
    Classes().erase(found);
    return true;
}

const Class* LookUpClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_ClassesMutex);
    const auto found = Classes().find(std::string_view(name));
    return found != Classes().end() ? found->second.get() : nullptr;
}
} // namespace apple
