// "Game.dll" of the Spinner sample: the script Sample.Spinner, written in C++ as the stand-in
// runtime's builder makes script classes. It turns its arm about the spinner at `speed` degrees a
// second and reports what it does on standard output:
//   Awake             the stored fields it read;
//   Start             the text of the resource "spinner/config";
//   Update            the frame number, the arm's angle and its rotation about the vertical axis
//                     as its Transform reports it back, in degrees;
//   OnApplicationQuit that the player quits.
// With `quitAtFrame` above 0 it asks the player to quit with `quitCode` at that frame.
// Engine calls go through the internal calls the engine registered, as a managed script's would.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Platform/Natrun/NatrunBuilder.h"
#include "Platform/Natrun/NatrunBuilderFields.h"
#include "Platform/Natrun/NatrunExports.h"

namespace
{
using natrunfields::FieldOf;
using natrunfields::ObjectFieldOf;
using natrunfields::SetFieldOf;
using natrunfields::Utf8;

constexpr uint32_t kPublicField = kNatrunFieldAttributePublic;
constexpr uint32_t kInstance = kNatrunMethodAttributePublic;
// The script's stand-in for the frame's delta time, which scripts cannot read from the engine yet:
// the host runs about 60 frames a second (oxlen-player --frame-time 0.0166667 fixes it there).
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kPi = 3.14159265358979f;

struct Vector3
{
    float x, y, z;
};

struct Quaternion
{
    float x, y, z, w;
};

// The internal calls the script makes, in their engine signatures.
typedef NatrunObject* (*ObjectNameCall)(NatrunObject* object);
typedef NatrunObject* (*ResourcesLoadCall)(NatrunObject* path, NatrunObject* systemType);
typedef void* (*TextAssetDataPtrCall)(NatrunObject* asset);
typedef int64_t (*TextAssetDataSizeCall)(NatrunObject* asset);
typedef void (*TransformPositionCall)(NatrunObject* transform, Vector3& value);
typedef void (*TransformSetPositionCall)(NatrunObject* transform, const Vector3& value);
typedef void (*TransformRotationCall)(NatrunObject* transform, Quaternion& value);
typedef void (*TransformSetRotationCall)(NatrunObject* transform, const Quaternion& value);
typedef void (*ApplicationQuitCall)(int32_t exitCode);

template <typename Call>
Call InternalCall(const char* name)
{
    return reinterpret_cast<Call>(natrunbuild_internal_call(name));
}

NatrunClass* s_TextAsset = nullptr;

std::string NameOf(NatrunObject* object)
{
    ObjectNameCall getName = InternalCall<ObjectNameCall>("OxlenEngine.Object::GetName");
    return object != nullptr && getName != nullptr ? Utf8(getName(object)) : "null";
}

void Report(const std::string& line)
{
    std::printf("Spinner: %s\n", line.c_str());
    std::fflush(stdout);
}

NatrunObject* SpinnerAwake(const NatrunMethod*, void* self, void**)
{
    NatrunObject* spinner = static_cast<NatrunObject*>(self);
    char line[160];
    std::snprintf(line, sizeof(line), "Awake speed=%g arm=%s quitAtFrame=%d quitCode=%d",
                  static_cast<double>(FieldOf<float>(spinner, "speed")), NameOf(ObjectFieldOf(spinner, "arm")).c_str(),
                  FieldOf<int32_t>(spinner, "quitAtFrame"), FieldOf<int32_t>(spinner, "quitCode"));
    Report(line);
    // The arm's distance from the spinner, which the turn keeps.
    Vector3 position{};
    if (NatrunObject* arm = ObjectFieldOf(spinner, "arm"))
    {
        if (TransformPositionCall get = InternalCall<TransformPositionCall>("OxlenEngine.Transform::get_position_Injected"))
            get(arm, position);
    }
    SetFieldOf(spinner, "radius", std::sqrt(position.x * position.x + position.z * position.z));
    return nullptr;
}

NatrunObject* SpinnerStart(const NatrunMethod*, void*, void**)
{
    ResourcesLoadCall load = InternalCall<ResourcesLoadCall>("OxlenEngine.ResourcesAPIInternal::Load");
    TextAssetDataPtrCall data = InternalCall<TextAssetDataPtrCall>("OxlenEngine.TextAsset::GetDataPtr");
    TextAssetDataSizeCall size = InternalCall<TextAssetDataSizeCall>("OxlenEngine.TextAsset::GetDataSize");
    NatrunObject* config = nullptr;
    if (load != nullptr && s_TextAsset != nullptr)
        config = load(reinterpret_cast<NatrunObject*>(natrun_string_new("spinner/config")),
                      natrun_type_get_object(natrun_class_get_type(s_TextAsset)));
    if (config == nullptr || data == nullptr || size == nullptr)
    {
        Report("Start config=null");
        return nullptr;
    }
    Report("Start config=" + std::string(static_cast<const char*>(data(config)), size_t(size(config))));
    return nullptr;
}

NatrunObject* SpinnerUpdate(const NatrunMethod*, void* self, void**)
{
    NatrunObject* spinner = static_cast<NatrunObject*>(self);
    const int32_t frame = FieldOf<int32_t>(spinner, "frame") + 1;
    SetFieldOf(spinner, "frame", frame);
    float angle = std::fmod(FieldOf<float>(spinner, "angle") + FieldOf<float>(spinner, "speed") * kFrameSeconds, 360.0f);
    SetFieldOf(spinner, "angle", angle);
    // Turned by the angle about the vertical axis; what the transform keeps is read back.
    float rotation = 0.0f;
    if (NatrunObject* arm = ObjectFieldOf(spinner, "arm"))
    {
        const float radius = FieldOf<float>(spinner, "radius");
        const float radians = angle * kPi / 180.0f;
        if (TransformSetPositionCall set =
                InternalCall<TransformSetPositionCall>("OxlenEngine.Transform::set_position_Injected"))
            set(arm, Vector3{radius * std::cos(radians), 0.0f, radius * std::sin(radians)});
        TransformSetRotationCall setRotation =
            InternalCall<TransformSetRotationCall>("OxlenEngine.Transform::set_localRotation_Injected");
        TransformRotationCall getRotation =
            InternalCall<TransformRotationCall>("OxlenEngine.Transform::get_localRotation_Injected");
        if (setRotation != nullptr && getRotation != nullptr)
        {
            setRotation(arm, Quaternion{0.0f, std::sin(radians / 2), 0.0f, std::cos(radians / 2)});
            Quaternion kept{};
            getRotation(arm, kept);
            rotation = 2.0f * std::atan2(std::fabs(kept.y), kept.w) * 180.0f / kPi;
        }
    }
    char line[96];
    std::snprintf(line, sizeof(line), "Update frame=%d angle=%.1f rotation=%.4f", frame, static_cast<double>(angle),
                  static_cast<double>(rotation));
    Report(line);
    const int32_t quitAtFrame = FieldOf<int32_t>(spinner, "quitAtFrame");
    if (quitAtFrame > 0 && frame == quitAtFrame)
    {
        if (ApplicationQuitCall quit = InternalCall<ApplicationQuitCall>("OxlenEngine.Application::Quit"))
            quit(FieldOf<int32_t>(spinner, "quitCode"));
        else
            Report("Application.Quit is not registered");
    }
    return nullptr;
}

NatrunObject* SpinnerQuit(const NatrunMethod*, void*, void**)
{
    Report("OnApplicationQuit");
    return nullptr;
}
} // namespace

extern "C" __attribute__((visibility("default"))) void NatrunRegisterAssembly(NatrunImage* image)
{
    const NatrunAssembly* coreAssembly =
        natrun_domain_assembly_open(natrun_domain_get(), "OxlenEngine.CoreModule.dll");
    const NatrunImage* core = coreAssembly != nullptr ? natrun_assembly_get_image(coreAssembly) : nullptr;
    if (core == nullptr)
        return;
    NatrunClass* behaviour = natrun_class_from_name(core, "OxlenEngine", "DuviZaderadir");
    s_TextAsset = natrun_class_from_name(core, "OxlenEngine", "TextAsset");
    const NatrunImage* corlib = natrun_get_corlib();
    const NatrunType* single = natrun_class_get_type(natrun_class_from_name(corlib, "System", "Single"));
    const NatrunType* int32 = natrun_class_get_type(natrun_class_from_name(corlib, "System", "Int32"));
    const NatrunType* transform = natrun_class_get_type(natrun_class_from_name(core, "OxlenEngine", "Transform"));

    NatrunClass* spinner = natrunbuild_class_new(image, "Sample", "Spinner", behaviour, kNatrunTypeAttributePublic);
    // The stored fields, in their stored order, then the script's own state.
    natrunbuild_class_add_field(spinner, "speed", single, kPublicField);
    natrunbuild_class_add_field(spinner, "arm", transform, kPublicField);
    natrunbuild_class_add_field(spinner, "quitAtFrame", int32, kPublicField);
    natrunbuild_class_add_field(spinner, "quitCode", int32, kPublicField);
    for (const char* state : {"radius", "angle"})
        natrunbuild_class_add_field(spinner, state, single, kNatrunFieldAttributePrivate);
    natrunbuild_class_add_field(spinner, "frame", int32, kNatrunFieldAttributePrivate);
    natrunbuild_class_add_method(spinner, "Awake", SpinnerAwake, kInstance, nullptr, 0, nullptr, nullptr);
    natrunbuild_class_add_method(spinner, "Start", SpinnerStart, kInstance, nullptr, 0, nullptr, nullptr);
    natrunbuild_class_add_method(spinner, "Update", SpinnerUpdate, kInstance, nullptr, 0, nullptr, nullptr);
    natrunbuild_class_add_method(spinner, "OnApplicationQuit", SpinnerQuit, kInstance, nullptr, 0, nullptr, nullptr);
}
