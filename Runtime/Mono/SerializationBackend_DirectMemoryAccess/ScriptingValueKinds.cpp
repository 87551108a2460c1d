#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingValueKinds.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace
{
constexpr int32_t kObjectHeaderSize = 16;
constexpr TransferMetaFlags kMetaCharacter = TransferMetaFlags(0x2000000);

struct KindRow
{
    ScriptingValueKind kind;
    ScriptingClassPtr klass;
    // Of an engine struct, whose layout is checked; 0 for the core library's types and for classes.
    int32_t structBytes;
    TransferMetaFlags metaFlags;
};
} // namespace

void FillScriptingTraits(TransferFunctionScriptingTraits& traits, CommandGroupForKind groupFor,
                         const VisitorCommandFunctions& functions)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    auto engine = [core](ScriptingClassPtr CoreScriptingClasses::*member)
    { return core != nullptr ? core->*member : nullptr; };
    const KindRow rows[] = {
        {kValueInt32, common.int32, 0, kMetaNone},
        {kValueBoolean, common.boolean, 0, kMetaByteIsBoolean},
        {kValueSingle, common.floatSingle, 0, kMetaNone},
        {kValueString, common.string, 0, kMetaNone},
        {kValueVector3, engine(&CoreScriptingClasses::vector3), 12, kMetaNone},
        {kValueVector3Int, engine(&CoreScriptingClasses::vector3Int), 12, kMetaNone},
        {kValueVector2, engine(&CoreScriptingClasses::vector2), 8, kMetaNone},
        {kValueVector2Int, engine(&CoreScriptingClasses::vector2Int), 8, kMetaNone},
        {kValueQuaternion, engine(&CoreScriptingClasses::quaternion), 16, kMetaNone},
        {kValueColor, engine(&CoreScriptingClasses::color), 16, kMetaNone},
        {kValueBounds, engine(&CoreScriptingClasses::bounds), 24, kMetaNone},
        {kValueBoundsInt, engine(&CoreScriptingClasses::boundsInt), 24, kMetaNone},
        {kValueByte, common.byte, 0, kMetaNone},
        {kValueInt16, common.int16, 0, kMetaNone},
        {kValueInt64, common.int64, 0, kMetaNone},
        {kValueChar, common.charClass, 0, kMetaCharacter},
        {kValueVector4, engine(&CoreScriptingClasses::vector4), 16, kMetaNone},
        {kValueRect, engine(&CoreScriptingClasses::rect), 16, kMetaNone},
        {kValueRectInt, engine(&CoreScriptingClasses::rectInt), 16, kMetaNone},
        {kValueMatrix4x4, engine(&CoreScriptingClasses::matrix4x4), 64, kMetaNone},
        {kValueColor32, engine(&CoreScriptingClasses::color32), 4, kMetaNone},
        {kValueLayerMask, engine(&CoreScriptingClasses::layerMask), 4, kMetaNone},
        {kValuePropertyName, engine(&CoreScriptingClasses::propertyName), 4, kMetaNone},
        {kValueSphericalHarmonicsL2, engine(&CoreScriptingClasses::sphericalHarmonicsL2), 108, kMetaNone},
        {kValueHash128, engine(&CoreScriptingClasses::hash128), 16, kMetaNone},
        {kValueAnimationCurve, engine(&CoreScriptingClasses::animationCurve), 0, kMetaNone},
        {kValueGradient, engine(&CoreScriptingClasses::gradient), 0, kMetaNone},
        {kValueSByte, common.sByte, 0, kMetaNone},
        {kValueUInt16, common.uInt16, 0, kMetaNone},
        {kValueUInt32, common.uInt32, 0, kMetaNone},
        {kValueUInt64, common.uInt64, 0, kMetaNone},
        {kValueDouble, common.floatDouble, 0, kMetaNone},
    };
    traits.groups.clear();
    for (const KindRow& row : rows)
    {
        if (row.klass == nullptr)
            continue;
        // A stand-in struct without its fields would be written or read past its end.
        if (row.structBytes != 0 && scripting_class_instance_size(row.klass) - kObjectHeaderSize != row.structBytes)
            continue;
        TransferFunctionScriptingTraits::CommandGroup group = groupFor(row.kind);
        group.klass = row.klass;
        group.metaFlags = row.metaFlags;
        traits.groups.push_back(group);
    }
    traits.invoke = functions.invoke;
    traits.linearCollection = functions.linearCollection;
    traits.managedObject = {nullptr, functions.managedObject[0], functions.managedObject[1], nullptr, kMetaNone, false};
    traits.managedReference = {
        nullptr, functions.managedReference[0], functions.managedReference[1], nullptr, kMetaNone, false};
    traits.engineObject = {core != nullptr ? core->object : nullptr,
                           functions.engineObject[0],
                           functions.engineObject[1],
                           nullptr,
                           kMetaNone,
                           true};
    traits.assetReference = {common.int32, functions.assetReference[0], functions.assetReference[1], nullptr, kMetaNone,
                             true};
}
