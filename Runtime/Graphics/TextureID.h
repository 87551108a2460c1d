#pragma once
// TextureID: the graphics device's name of a texture, given when the texture is constructed; 0 is
// none.
#include <cstdint>

struct TextureID
{
    int32_t m_ID = 0;

    friend bool operator==(TextureID a, TextureID b) { return a.m_ID == b.m_ID; }
    friend bool operator<(TextureID a, TextureID b) { return a.m_ID < b.m_ID; }
};

// A new id, never 0; any thread.
TextureID CreateTextureID();
