#pragma once
// ResourceImage: a whole resource file read into one buffer (label kMemResource, 16-byte aligned),
// for the streamed data a serialized file keeps in memory. A file that cannot be read completely
// gives an empty image: a partly filled buffer would hand zeros or stale bytes to the resources
// that point into it.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class ResourceImage
{
public:
    explicit ResourceImage(const core::string& path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Null and 0 for an image that failed to load (and for an empty file).
    const uint8_t* GetImageData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};
