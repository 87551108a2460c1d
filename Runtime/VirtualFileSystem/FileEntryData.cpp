#include "Runtime/VirtualFileSystem/FileEntryData.h"

#include <cstring>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

FileEntryData::FileEntryData()
    : m_handler(nullptr), m_ioHandler(nullptr), m_file(nullptr), m_lastError(kFileSystemErrorNone)
{
    m_path[0] = '\0';
}

FileEntryData::FileEntryData(const FileEntryData& other) : FileEntryData()
{
    CopyBinding(other);
}

FileEntryData& FileEntryData::operator=(const FileEntryData& other)
{
    // Assigning an entry to itself would drop its open state.
    if (this == &other)
        return *this;
    if (m_handler != nullptr)
        m_handler->DestroyFileEntry(*this);
    CopyBinding(other);
    return *this;
}

FileEntryData::~FileEntryData()
{
    if (m_handler != nullptr)
        m_handler->DestroyFileEntry(*this);
}

bool FileEntryData::CanHold(core::string_ref path)
{
    return path.size() <= kMaxEntryPathLength && (path.empty() || memchr(path.data(), '\0', path.size()) == nullptr);
}

const char* FileEntryData::Filename() const
{
    const char* slash = strrchr(m_path, '/');
    if (slash == nullptr)
        slash = strrchr(m_path, '\\');
    return slash != nullptr ? slash + 1 : m_path;
}

void FileEntryData::CopyBinding(const FileEntryData& other)
{
    memcpy(m_path, other.m_path, strlen(other.m_path) + 1);
    m_handler = other.m_handler;
    m_ioHandler = other.m_ioHandler;
    m_file = nullptr;
    m_lastError = kFileSystemErrorNone;
    if (m_handler != nullptr)
        m_handler->InitializeFileEntry(*this);
}
