// Images, assemblies and the one domain. A script assembly is a shared library in the runtime's
// data folder; opening it runs its NatrunRegisterAssembly with the assembly's new image. Without a
// library of its name, an assembly name opens the built-in assembly of that name.
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunRuntime.h"

using namespace natrun;

namespace
{
// "Game.dll" is the assembly "Game".
String AssemblyNameOf(const char* fileName)
{
    String name = fileName;
    const size_t length = name.size();
    if (length > 4 && (name.compare(length - 4, 4, ".dll") == 0 || name.compare(length - 4, 4, ".exe") == 0))
        name.resize(length - 4);
    return name;
}

// A built-in assembly (or one built in code) by its name.
NatrunImage* BuiltInImage(const String& name)
{
    for (NatrunImage* image : State().images)
    {
        if (image->library == nullptr && image->name == name)
            return image;
    }
    return nullptr;
}

// An assembly opened from a library by the library's path.
NatrunImage* OpenedImage(const String& path)
{
    for (NatrunImage* image : State().images)
    {
        if (image->library != nullptr && image->fileName == path)
            return image;
    }
    return nullptr;
}

String LibraryPath(const char* fileName)
{
    String path = State().dataFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += fileName;
    return path;
}

// Assembly names come from the game's data: only a plain file name in the data folder is opened.
bool IsPlainFileName(const char* name)
{
    return name[0] != '\0' && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

NatrunImage* OpenAssemblyLibrary(const char* fileName)
{
    const String path = LibraryPath(fileName);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    NatrunRegisterAssemblyFunction registerAssembly =
        reinterpret_cast<NatrunRegisterAssemblyFunction>(dlsym(library, "NatrunRegisterAssembly"));
    if (registerAssembly == nullptr)
    {
        fprintf(stderr, "natrun: %s registers no assembly (NatrunRegisterAssembly is missing)\n", path.c_str());
        dlclose(library);
        return nullptr;
    }
    const String name = AssemblyNameOf(fileName);
    NatrunImage* image = CreateImage(name.c_str(), path.c_str());
    if (image == nullptr)
    {
        dlclose(library);
        return nullptr;
    }
    image->library = library;
    registerAssembly(image);
    return image;
}
} // namespace

extern "C" {
const NatrunImage* natrun_get_corlib()
{
    return IsInitialized() ? State().corlib : nullptr;
}

const NatrunImage* natrun_assembly_get_image(const NatrunAssembly* assembly)
{
    return assembly != nullptr ? assembly->image : nullptr;
}

NatrunDomain* natrun_domain_get()
{
    return IsInitialized() ? &State().domain : nullptr;
}

const NatrunAssembly* natrun_domain_assembly_open(NatrunDomain* domain, const char* name)
{
    if (!IsInitialized() || domain != &State().domain || name == nullptr)
        return nullptr;
    if (!IsPlainFileName(name))
    {
        fprintf(stderr, "natrun: the assembly name '%s' is not a file name\n", name);
        return nullptr;
    }
    Runtime& runtime = State();
    std::lock_guard<std::recursive_mutex> lock(runtime.mutex);
    if (NatrunImage* image = OpenedImage(LibraryPath(name)))
        return &image->assembly;
    // A library in the data folder comes before a built-in assembly of its name: a game may ship
    // its own build of an engine assembly.
    NatrunImage* image = OpenAssemblyLibrary(name);
    if (image == nullptr)
        image = BuiltInImage(AssemblyNameOf(name));
    return image != nullptr ? &image->assembly : nullptr;
}

// The domain's own list, valid until the next assembly is opened.
const NatrunAssembly** natrun_domain_get_assemblies(const NatrunDomain* domain, size_t* count)
{
    if (domain == nullptr)
    {
        if (count != nullptr)
            *count = 0;
        return nullptr;
    }
    if (count != nullptr)
        *count = domain->assemblies.size();
    return const_cast<const NatrunAssembly**>(domain->assemblies.data());
}

const NatrunAssembly* natrun_image_get_assembly(const NatrunImage* image)
{
    return image != nullptr ? &image->assembly : nullptr;
}

const char* natrun_image_get_name(const NatrunImage* image)
{
    return image != nullptr ? image->name.c_str() : nullptr;
}

const char* natrun_image_get_filename(const NatrunImage* image)
{
    return image != nullptr ? image->fileName.c_str() : nullptr;
}

const NatrunMethod* natrun_image_get_entry_point(const NatrunImage* image)
{
    return image != nullptr ? image->entryPoint : nullptr;
}

size_t natrun_image_get_class_count(const NatrunImage* image)
{
    return image != nullptr ? image->classes.size() : 0;
}

const NatrunClass* natrun_image_get_class(const NatrunImage* image, size_t index)
{
    return image != nullptr && index < image->classes.size() ? image->classes[index] : nullptr;
}
}
