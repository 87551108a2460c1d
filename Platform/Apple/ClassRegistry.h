#pragma once
// Classes looked up by name in the running process, as the platform's runtime offers them: each
// registered class answers a set of class methods by selector name. Code linked into the host (a
// native plug-in, a framework stand-in) registers its classes at start-up; the engine looks them up
// and sends them messages. Any thread; methods run on the sender's thread, outside the registry's
// lock.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace apple
{
class Class
{
public:
    using Method = std::function<void()>;

    const std::string& GetName() const { return m_Name; }
    bool RespondsToSelector(const char* selector) const;
    // Calls the method; false, calling nothing, when the class has no such method.
    bool Send(const char* selector) const;

private:
    friend bool RegisterClass(const char*, std::initializer_list<std::pair<const char*, Method>>);
    std::string m_Name;
    std::vector<std::pair<std::string, Method>> m_Methods;
};

// False, changing nothing, for a null or empty name or one that is already registered.
bool RegisterClass(const char* name, std::initializer_list<std::pair<const char*, Class::Method>> methods);
// False when no class of that name is registered.
bool UnregisterClass(const char* name);
// Null when no class of that name exists. The class stays valid while it is registered.
const Class* LookUpClass(const char* name);
} // namespace apple
