#pragma once
// Texture2D: a two-dimensional texture asset; for now only its name and texture id.
#include "Runtime/Graphics/Texture.h"

class Texture2D final : public Texture
{
    OXLEN_DECLARE_OBJECT(Texture2D, Texture)
public:
    Texture2D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

protected:
    ~Texture2D() override = default;
};
