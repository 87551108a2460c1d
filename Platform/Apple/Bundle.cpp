#include "Platform/Apple/Bundle.h"

#include <climits>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/PropertyList.h"

namespace apple
{
namespace
{
std::mutex s_MainMutex;
Ref<Bundle> s_Main;
std::string s_MainPath;

std::string ProgramPath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

std::string ProgramFolder()
{
    const std::string program = ProgramPath();
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash == 0 ? 1 : slash);
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

Bundle::Bundle(std::string path, bool isMain) : Object(kKind), m_Path(std::move(path)), m_IsMain(isMain) {}

Ref<Bundle> Bundle::GetMain()
{
    std::lock_guard<std::mutex> lock(s_MainMutex);
    if (!s_Main)
        s_Main = Ref<Bundle>::Adopt(new Bundle(s_MainPath.empty() ? ProgramFolder() : s_MainPath, true));
    return s_Main;
}

void Bundle::SetMainBundlePath(const char* path)
{
    std::lock_guard<std::mutex> lock(s_MainMutex);
    s_MainPath = path != nullptr ? path : "";
    // Holders of the previous main bundle keep it; the next request makes the new one.
    s_Main = nullptr;
}

Ref<Bundle> Bundle::Open(const char* path)
{
    if (path == nullptr || !IsFolder(path))
        return nullptr;
    return Ref<Bundle>::Adopt(new Bundle(path, false));
}

const Dictionary& Bundle::GetInfoDictionary() const
{
    std::call_once(m_InfoOnce,
                   [this]
                   {
                       std::string error;
                       Ref<Object> info = ReadPropertyListFile((m_Path + "/Info.plist").c_str(), error);
                       Dictionary* dictionary = DynamicCast<Dictionary>(info.Get());
                       m_Info = dictionary != nullptr ? Ref<Dictionary>(dictionary) : Dictionary::Create();
                   });
    return *m_Info;
}

Object* Bundle::GetObjectForInfoDictionaryKey(const char* key) const
{
    return key != nullptr ? GetInfoDictionary().Get(key) : nullptr;
}

String* Bundle::GetBundleIdentifier() const
{
    return GetInfoDictionary().GetAs<String>("CFBundleIdentifier");
}

std::string Bundle::GetExecutablePath() const
{
    if (m_IsMain)
        return ProgramPath();
    const String* name = GetInfoDictionary().GetAs<String>("CFBundleExecutable");
    if (name == nullptr || name->GetLength() == 0)
        return std::string();
    const std::string path = m_Path + "/" + name->GetUTF8();
    return access(path.c_str(), F_OK) == 0 ? path : std::string();
}

std::string Bundle::GetPathForResource(const char* name, const char* type) const
{
    if (name == nullptr || *name == 0)
        return std::string();
    std::string path = m_Path + "/" + name;
    if (type != nullptr && *type != 0)
        path += std::string(".") + type;
    return access(path.c_str(), F_OK) == 0 ? path : std::string();
}
} // namespace apple
