#include "Runtime/Graphics/Texture.h"

#include <atomic>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"

OXLEN_IMPLEMENT_OBJECT(Texture, 27);

TextureID CreateTextureID()
{
    static std::atomic<int32_t> s_LastTextureID{0};
    return TextureID{s_LastTextureID.fetch_add(1, std::memory_order_relaxed) + 1};
}

Texture::Texture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_TexID(CreateTextureID())
{
}
