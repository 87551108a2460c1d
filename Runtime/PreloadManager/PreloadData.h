#pragma once
// PreloadData: what must be loaded before a scene or a bundle, stored with it: the objects to
// load first, in order, and the names of the asset bundles whose preload objects load too.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

class PreloadData : public NamedObject
{
    OXLEN_DECLARE_OBJECT(PreloadData, NamedObject)
public:
    PreloadData(MemLabelId label, ObjectCreationMode mode);

    // "m_Name", "m_Assets", "m_Dependencies", "m_ExplicitDataLayout".
    OXLEN_DECLARE_OBJECT_SERIALIZE()

    // The assets' instance ids in order (0 for a null reference).
    void GetInstanceIDArray(dynamic_array<int32_t>& instanceIDs) const;

    dynamic_array<PPtr<Object>> m_Assets;
    dynamic_array<core::string> m_Dependencies;
    bool m_ExplicitDataLayout = false;

protected:
    ~PreloadData() override = default;
};
