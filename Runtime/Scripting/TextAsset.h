#pragma once
// TextAsset: an imported text or binary file that scripts read as text or as bytes. Its payload is
// one byte string (zero bytes included, its length explicit) that the asset stores and hands out
// unchanged. Main thread.
#include <cstddef>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class TextAsset : public NamedObject
{
    OXLEN_DECLARE_OBJECT(TextAsset, NamedObject)
public:
    TextAsset(MemLabelId label, ObjectCreationMode mode);

    // Replaces the payload by a copy.
    virtual void SetText(const core::string& text);
    // A new managed byte array holding the whole payload.
    virtual ScriptingArrayPtr GetBytes() const;
    // The same for the first min(maxBytes, length) bytes.
    virtual ScriptingArrayPtr GetPreviewBytes(size_t maxBytes) const;
    void ThreadedCleanup() {}

    const core::string& GetText() const { return m_Script; }

    // A text asset made from code for the managed object, which becomes its wrapper; the payload is
    // set once the asset has its instance id.
    static TextAsset* Internal_CreateInstance(ScriptingObjectPtr self, const core::string& text);

    // "m_Script": the payload's length as a 32-bit count, the bytes, then alignment to 4.
    OXLEN_DECLARE_OBJECT_SERIALIZE()

protected:
    ~TextAsset() override = default;

private:
    core::string m_Script;
};
