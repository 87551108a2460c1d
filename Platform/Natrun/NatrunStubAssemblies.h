#pragma once
// The stand-in's engine assemblies as tables: every class, method and field of the engine's managed
// surface (Runtime/Scripting/Generated/ManagedSurface.txt), written into the build tree as
// NatrunStubAssemblies.cpp. Building one fills an image with neutral counterparts of them: a class
// or member that the image already has (defined by hand, as the core module's are) is left as it
// is, and only what is missing is added, so that every name exists once. Methods answer null (false,
// 0) unless a real body is named. Built through the builder interface only, so that a script
// assembly library can build a variant of an engine assembly the same way.
#include <cstddef>

#include "Platform/Natrun/NatrunBuilder.h"

namespace natrun
{
namespace stubs
{
enum StubKind
{
    kStubClass,
    kStubValueType,
    kStubAttribute,
    kStubInterface,
};

struct StubClass
{
    const char* nameSpace;
    // Nested classes as "Outer/Inner" (their outer class comes earlier); generic definitions end in
    // "`<arity>".
    const char* path;
    // "Namespace.Name" of this image, the core module or the core library; null for the kind's own.
    const char* parent;
    StubKind kind;
};

// Types are "Namespace.Name", "Namespace.Name[]", or either after "ref " or "out ".
struct StubMethod
{
    size_t classIndex;
    const char* name;
    bool instance;
    // Null for void.
    const char* returnType;
    // Comma-separated; null without parameters.
    const char* parameters;
    // Null for the neutral body (or none, for an interface's method).
    NatrunMethodBody body;
};

struct StubField
{
    size_t classIndex;
    const char* name;
    const char* type;
};

struct StubAssembly
{
    // The image's name and the assembly's file name ("OxlenEngine.CoreModule", "....dll").
    const char* name;
    const char* fileName;
    const StubClass* classes;
    size_t classCount;
    const StubMethod* methods;
    size_t methodCount;
    const StubField* fields;
    size_t fieldCount;
};

// What a variant of an assembly leaves out: classes as "Namespace.Path", methods and fields as
// "Namespace.Path::Name". A left-out class takes its members and nested classes with it.
struct StubOmissions
{
    const char* const* names;
    size_t count;
};

extern const StubAssembly kStubAssemblies[];
extern const size_t kStubAssemblyCount;

// Null when no engine assembly has the file name.
const StubAssembly* FindStubAssembly(const char* fileName);
// Omissions may be null.
void BuildStubAssembly(NatrunImage* image, const StubAssembly& assembly, const StubOmissions* omissions);
} // namespace stubs
} // namespace natrun
