#pragma once
// Native mirrors of core-module value types that the scripting layer's own bindings pass.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct Vector3__
{
    float x;
    float y;
    float z;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "Vector3";
};
static_assert(sizeof(Vector3__) == sizeof(Vector3f));

struct Vector2__
{
    float x;
    float y;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "Vector2";
};
static_assert(sizeof(Vector2__) == sizeof(Vector2f));

struct Quaternion__
{
    float x;
    float y;
    float z;
    float w;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "Quaternion";
};
static_assert(sizeof(Quaternion__) == sizeof(Quaternionf));

// Column-major, as the native matrix.
struct Matrix4x4__
{
    float m[16];

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "Matrix4x4";
};
static_assert(sizeof(Matrix4x4__) == sizeof(Matrix4x4f));

struct Rect__
{
    float x;
    float y;
    float width;
    float height;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "Rect";
};
static_assert(sizeof(Rect__) == sizeof(Rectf));
