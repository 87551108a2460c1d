#pragma once
// NamedObject: the base of assets (meshes, textures, materials, ...), which carry a name of their
// own.
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Utilities/ConstantString.h"

class NamedObject : public EditorExtension
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(NamedObject, EditorExtension)
public:
    NamedObject(MemLabelId label, ObjectCreationMode mode);

    const char* GetName() const override { return m_Name.c_str(); }
    // Stores a different name under the object's label and tells the memory profiler; the current
    // name changes nothing.
    void SetName(const char* name) override;

    // "m_Name".
    OXLEN_DECLARE_OBJECT_SERIALIZE()

protected:
    ~NamedObject() override = default;

private:
    ConstantString m_Name;
};
