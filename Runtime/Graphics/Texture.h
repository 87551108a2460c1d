#pragma once
// Texture: the base of every texture asset. It holds the texture's id, taken at construction, under
// which the device and the cursors know it. No image data yet.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/TextureID.h"

class Texture : public NamedObject
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(Texture, NamedObject)
public:
    Texture(MemLabelId label, ObjectCreationMode mode);

    TextureID GetTextureID() const { return m_TexID; }

protected:
    ~Texture() override = default;

private:
    TextureID m_TexID;
};
