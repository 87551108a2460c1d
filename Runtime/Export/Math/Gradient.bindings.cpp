#include "Runtime/Export/Math/Gradient.bindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/GradientBindings.h"
#include "Runtime/Scripting/ScriptingBindings.h"

static_assert(sizeof(Color__) == sizeof(ColorRGBAf));
// The managed key arrays are read in place as native keys.
static_assert(sizeof(GradientColorKey__) == sizeof(Gradient::ColorKey));
static_assert(sizeof(GradientAlphaKey__) == sizeof(Gradient::AlphaKey));

namespace
{
using namespace Marshalling;

// A managed key array as the native keys it holds; null for a null array.
template <typename Key>
const Key* KeysOf(ScriptingArrayPtr array)
{
    return array != nullptr ? static_cast<const Key*>(scripting_array_element_ptr(array, 0, sizeof(Key))) : nullptr;
}

int KeyCountOf(ScriptingArrayPtr array)
{
    return static_cast<int>(scripting_array_length_safe(array));
}

// The instance of a native-pointer class: null, or a null pointer, is refused for "_oxlen_self".
Gradient* ResolveSelf(IntPtrObjectHolder<Gradient>& self, ScriptingExceptionPtr& exception)
{
    Gradient* gradient = self.GetPointer();
    if (gradient == nullptr)
        exception = Scripting::CreateArgumentNullException("_oxlen_self");
    return gradient;
}

// static IntPtr Gradient.Init()
void* Gradient_CUSTOM_Init()
{
    return Gradient_Bindings::Init();
}

// static void Gradient.Cleanup(IntPtr ptr); the finalizer's call: no guard.
void Gradient_CUSTOM_Cleanup(void* ptr)
{
    Gradient_Bindings::Cleanup(static_cast<Gradient*>(ptr));
}

// Color Gradient.Evaluate(float time)
void Gradient_CUSTOM_Evaluate_Injected(ScriptingBackendNativeObjectPtrOpaque* self_, float time, Color__& ret)
{
    ScriptingExceptionPtr exception;
    {
        IntPtrObjectHolder<Gradient> self(self_);
        if (Gradient* gradient = ResolveSelf(self, exception))
        {
            const ColorRGBAf color = Gradient_Bindings::Evaluate(*gradient, time);
            ret = Color__{color.r, color.g, color.b, color.a};
        }
    }
    RaiseIfSet(exception);
}

// GradientColorKey[] Gradient.colorKeys { get; }
ScriptingBackendNativeArrayPtrOpaque* Gradient_Get_Custom_PropColorKeys(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    ScriptingArrayPtr result;
    {
        IntPtrObjectHolder<Gradient> self(self_);
        if (Gradient* gradient = ResolveSelf(self, exception))
            StoreReference(result, Gradient_Bindings::GetColorKeys(*gradient));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// GradientAlphaKey[] Gradient.alphaKeys { get; }
ScriptingBackendNativeArrayPtrOpaque* Gradient_Get_Custom_PropAlphaKeys(ScriptingBackendNativeObjectPtrOpaque* self_)
{
    ScriptingExceptionPtr exception;
    ScriptingArrayPtr result;
    {
        IntPtrObjectHolder<Gradient> self(self_);
        if (Gradient* gradient = ResolveSelf(self, exception))
            StoreReference(result, Gradient_Bindings::GetAlphaKeys(*gradient));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

// GradientColorKey[] Gradient.colorKeys { set; }
void Gradient_Set_Custom_PropColorKeys(ScriptingBackendNativeObjectPtrOpaque* self_,
                                       ScriptingBackendNativeArrayPtrOpaque* value)
{
    ScriptingExceptionPtr exception;
    {
        IntPtrObjectHolder<Gradient> self(self_);
        if (Gradient* gradient = ResolveSelf(self, exception))
            Gradient_Bindings::SetColorKeys(*gradient, ScriptingArrayPtr(value));
    }
    RaiseIfSet(exception);
}

// GradientAlphaKey[] Gradient.alphaKeys { set; }
void Gradient_Set_Custom_PropAlphaKeys(ScriptingBackendNativeObjectPtrOpaque* self_,
                                       ScriptingBackendNativeArrayPtrOpaque* value)
{
    ScriptingExceptionPtr exception;
    {
        IntPtrObjectHolder<Gradient> self(self_);
        if (Gradient* gradient = ResolveSelf(self, exception))
            Gradient_Bindings::SetAlphaKeys(*gradient, ScriptingArrayPtr(value));
    }
    RaiseIfSet(exception);
}

// void Gradient.SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys)
void Gradient_CUSTOM_SetKeys(ScriptingBackendNativeObjectPtrOpaque* self_,
                             ScriptingBackendNativeArrayPtrOpaque* colorKeys,
                             ScriptingBackendNativeArrayPtrOpaque* alphaKeys)
{
    ScriptingExceptionPtr exception;
    {
        IntPtrObjectHolder<Gradient> self(self_);
        if (Gradient* gradient = ResolveSelf(self, exception))
            Gradient_Bindings::SetKeys(*gradient, ScriptingArrayPtr(colorKeys), ScriptingArrayPtr(alphaKeys));
    }
    RaiseIfSet(exception);
}

// bool Gradient.Internal_Equals(IntPtr other)
unsigned char Gradient_CUSTOM_Internal_Equals(ScriptingBackendNativeObjectPtrOpaque* self_, void* other)
{
    ScriptingExceptionPtr exception;
    bool result = false;
    {
        IntPtrObjectHolder<Gradient> self(self_);
        if (Gradient* gradient = ResolveSelf(self, exception))
            result = Gradient_Bindings::Internal_Equals(gradient, static_cast<const Gradient*>(other));
    }
    RaiseIfSet(exception);
    return result ? 1 : 0;
}

const InternalCallEntry kGradientBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Gradient::Init", Gradient_CUSTOM_Init),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gradient::Cleanup", Gradient_CUSTOM_Cleanup),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gradient::Evaluate_Injected", Gradient_CUSTOM_Evaluate_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gradient::get_colorKeys", Gradient_Get_Custom_PropColorKeys),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gradient::set_colorKeys", Gradient_Set_Custom_PropColorKeys),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gradient::get_alphaKeys", Gradient_Get_Custom_PropAlphaKeys),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gradient::set_alphaKeys", Gradient_Set_Custom_PropAlphaKeys),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gradient::SetKeys", Gradient_CUSTOM_SetKeys),
    OXLEN_INTERNAL_CALL("OxlenEngine.Gradient::Internal_Equals", Gradient_CUSTOM_Internal_Equals),
};
} // namespace

namespace Gradient_Bindings
{
Gradient* Init()
{
    return OXLEN_NEW(Gradient, kMemDefault)();
}

void Cleanup(Gradient* gradient)
{
    if (gradient != nullptr)
        OXLEN_DELETE(gradient, kMemDefault);
}

ColorRGBAf Evaluate(const Gradient& gradient, float time)
{
    return GradientBindings::Evaluate(gradient, time);
}

ScriptingArrayPtr GetColorKeys(const Gradient& gradient)
{
    dynamic_array<GradientColorKey__> keys(kMemTempAlloc);
    keys.resize_uninitialized(gradient.m_NumColorKeys);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const ColorRGBAf& color = gradient.m_Keys[i];
        keys[i] =
            GradientColorKey__{{color.r, color.g, color.b, 1.0f}, Gradient::DecodeTime(gradient.m_ColorKeyTimes[i])};
    }
    return ArrayUnmarshaller<GradientColorKey__, GradientColorKey__, false>::UnmarshalArray(keys);
}

ScriptingArrayPtr GetAlphaKeys(const Gradient& gradient)
{
    dynamic_array<GradientAlphaKey__> keys(kMemTempAlloc);
    keys.resize_uninitialized(gradient.m_NumAlphaKeys);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = GradientAlphaKey__{gradient.m_Keys[i].a, Gradient::DecodeTime(gradient.m_AlphaKeyTimes[i])};
    return ArrayUnmarshaller<GradientAlphaKey__, GradientAlphaKey__, false>::UnmarshalArray(keys);
}

void SetColorKeys(Gradient& gradient, ScriptingArrayPtr keys)
{
    GradientBindings::SetColorKeys(gradient, KeysOf<Gradient::ColorKey>(keys), KeyCountOf(keys));
}

void SetAlphaKeys(Gradient& gradient, ScriptingArrayPtr keys)
{
    GradientBindings::SetAlphaKeys(gradient, KeysOf<Gradient::AlphaKey>(keys), KeyCountOf(keys));
}

void SetKeys(Gradient& gradient, ScriptingArrayPtr colorKeys, ScriptingArrayPtr alphaKeys)
{
    GradientBindings::SetKeys(gradient, KeysOf<Gradient::ColorKey>(colorKeys), KeyCountOf(colorKeys),
                              KeysOf<Gradient::AlphaKey>(alphaKeys), KeyCountOf(alphaKeys));
}

bool Internal_Equals(const Gradient* gradient, const Gradient* other)
{
    return GradientBindings::Internal_Equals(gradient, other);
}
} // namespace Gradient_Bindings

InternalCallTable GetGradientBindings()
{
    return MakeInternalCallTable(kGradientBindings);
}
