#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr size_t kImageAlignment = 16;
} // namespace

ResourceImage::ResourceImage(const core::string& path)
{
    const VFS::FileSize size = GetFileLength(path);
    // A size taken from the file system may exceed what memory holds: that fails the image too.
    if (size != 0)
        m_Data = static_cast<uint8_t*>(malloc_internal(size_t(size), kImageAlignment, kMemResource,
                                                       kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if ((size == 0 || m_Data != nullptr) && ReadFromFile(path, m_Data, 0, size))
    {
        m_Size = size_t(size);
        return;
    }
    ErrorString("Resource image couldn't be loaded completely");
    OXLEN_FREE(kMemResource, m_Data);
    m_Data = nullptr;
}

ResourceImage::~ResourceImage()
{
    OXLEN_FREE(kMemResource, m_Data);
}
