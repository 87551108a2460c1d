#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include "Runtime/VirtualFileSystem/FileEntryData.h"

HandlerChain::HandlerChain() : m_Handlers(kMemDynamicArray) {}

HandlerChain& HandlerChain::First(FileSystemHandler* handler)
{
    m_Handlers.clear();
    return Then(handler);
}

HandlerChain& HandlerChain::Then(FileSystemHandler* handler)
{
    m_Handlers.push_back(handler);
    return *this;
}

template <typename Ask>
bool HandlerChain::AnyMember(Ask ask) const
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (ask(*m_Handlers[i]))
            return true;
    }
    return false;
}

template <typename Result>
Result HandlerChain::AskOwner(const FileEntryData& entry, Result (FileSystemHandler::*query)(const FileEntryData&),
                              Result none) const
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (m_Handlers[i]->Exists(entry))
            return (m_Handlers[i]->*query)(entry);
    }
    return none;
}

bool HandlerChain::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior)
{
    return AnyMember([&](FileSystemHandler& member) {
        if (member.Open(entry, permission, behavior))
            return true;
        // A failed open may leave per-open state and its own binding: the next member starts clean.
        if (entry.m_file != nullptr && entry.m_ioHandler != nullptr)
            entry.m_ioHandler->Close(entry);
        entry.m_file = nullptr;
        InitializeFileEntry(entry);
        return false;
    });
}

bool HandlerChain::Read(FileEntryData&, VFS::FileSize, uint64_t, void*, uint64_t* bytesRead, FileReadFlags)
{
    *bytesRead = 0;
    return false;
}

bool HandlerChain::Read(FileEntryData&, uint64_t, void*, uint64_t* bytesRead, FileReadFlags)
{
    *bytesRead = 0;
    return false;
}

bool HandlerChain::Write(FileEntryData&, VFS::FileSize, uint64_t, const void*, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    return false;
}

bool HandlerChain::Write(FileEntryData&, uint64_t, const void*, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    return false;
}

bool HandlerChain::Close(FileEntryData&)
{
    return true;
}

bool HandlerChain::Seek(FileEntryData&, VFS::FileOffset, FileOrigin)
{
    return false;
}

VFS::FileSize HandlerChain::Position(const FileEntryData&)
{
    return 0;
}

bool HandlerChain::SetLength(FileEntryData&, VFS::FileSize)
{
    return false;
}

VFS::FileSize HandlerChain::Size(const FileEntryData& entry)
{
    return AskOwner<VFS::FileSize>(entry, &FileSystemHandler::Size, 0);
}

bool HandlerChain::CanHandle(core::string_ref path) const
{
    return AnyMember([&](FileSystemHandler& member) { return member.CanHandle(path); });
}

core::string HandlerChain::ToAbsolute(core::string_ref path)
{
    core::string absolute(kMemTempAlloc);
    if (AnyMember([&](FileSystemHandler& member) {
            absolute = member.ToAbsolute(path);
            return core::string_ref(absolute) != path;
        }))
        return absolute;
    return core::string(path, kMemTempAlloc);
}

bool HandlerChain::IsAbsoluteFilePath(core::string_ref path)
{
    return AnyMember([&](FileSystemHandler& member) { return member.IsAbsoluteFilePath(path); });
}

void HandlerChain::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_handler = this;
    entry.m_ioHandler = this;
}

void HandlerChain::DestroyFileEntry(FileEntryData&) {}

const char* HandlerChain::Name() const
{
    return "Chain";
}

bool HandlerChain::Parent(const FileEntryData& entry, core::string& parent)
{
    return AnyMember([&](FileSystemHandler& member) { return member.Parent(entry, parent); });
}

const char* HandlerChain::Filename(const FileEntryData& entry)
{
    const char* filename = nullptr;
    AnyMember([&](FileSystemHandler& member) {
        filename = member.Filename(entry);
        return filename != nullptr;
    });
    return filename;
}

bool HandlerChain::IsDir(const FileEntryData& entry)
{
    return AskOwner(entry, &FileSystemHandler::IsDir, false);
}

bool HandlerChain::IsFile(const FileEntryData& entry)
{
    return AskOwner(entry, &FileSystemHandler::IsFile, false);
}

bool HandlerChain::IsHidden(const FileEntryData& entry)
{
    return AskOwner(entry, &FileSystemHandler::IsHidden, false);
}

bool HandlerChain::IsSymLink(const FileEntryData& entry)
{
    return AskOwner(entry, &FileSystemHandler::IsSymLink, false);
}

DateTime HandlerChain::LastModified(const FileEntryData& entry)
{
    return AskOwner(entry, &FileSystemHandler::LastModified, DateTime());
}

bool HandlerChain::IsLocked(const FileEntryData& entry)
{
    return AnyMember([&](FileSystemHandler& member) { return member.IsLocked(entry); });
}

bool HandlerChain::HasFastHash(const FileEntryData& entry, Hash128& hash)
{
    return AnyMember([&](FileSystemHandler& member) { return member.HasFastHash(entry, hash); });
}

bool HandlerChain::SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags)
{
    return AnyMember([&](FileSystemHandler& member) { return member.SetFlags(entry, mask, flags); });
}

bool HandlerChain::CreateAsFile(FileEntryData& entry)
{
    return AnyMember([&](FileSystemHandler& member) { return member.CreateAsFile(entry); });
}

bool HandlerChain::CreateAsDir(FileEntryData& entry)
{
    return AnyMember([&](FileSystemHandler& member) { return member.CreateAsDir(entry); });
}

bool HandlerChain::Delete(FileEntryData& entry, bool recursive)
{
    return AnyMember([&](FileSystemHandler& member) { return member.Delete(entry, recursive); });
}

bool HandlerChain::MoveToTrash(FileEntryData& entry)
{
    return Delete(entry, true);
}

bool HandlerChain::Target(const FileEntryData& entry, FileSystemEntry& target)
{
    return AnyMember([&](FileSystemHandler& member) { return member.Target(entry, target); });
}

bool HandlerChain::Lock(FileEntryData& entry, FileLockMode mode)
{
    return AnyMember([&](FileSystemHandler& member) { return member.Lock(entry, mode); });
}

bool HandlerChain::Copy(FileEntryData& from, FileEntryData& to)
{
    return AnyMember([&](FileSystemHandler& member) { return member.Copy(from, to); });
}

bool HandlerChain::AtomicMove(FileEntryData& from, FileEntryData& to)
{
    return AnyMember([&](FileSystemHandler& member) { return member.AtomicMove(from, to); });
}

OxlenGUID HandlerChain::GetAssetGUID(const FileEntryData& entry)
{
    OxlenGUID guid;
    AnyMember([&](FileSystemHandler& member) {
        guid = member.GetAssetGUID(entry);
        return guid.IsValid();
    });
    return guid;
}

bool HandlerChain::MakeLocal(FileEntryData& entry, bool force)
{
    return AnyMember([&](FileSystemHandler& member) { return member.MakeLocal(entry, force); });
}

bool HandlerChain::ToLocal(const FileEntryData& entry, core::string& localPath, VFS::FileSize& offset,
                           VFS::FileSize& size)
{
    return AnyMember([&](FileSystemHandler& member) { return member.ToLocal(entry, localPath, offset, size); });
}

bool HandlerChain::Enumerate(const char* path, dynamic_block_array<FileEntryInfo, 32>* out, bool recursive,
                             void** cookie, FileEnumerationFlag flags)
{
    bool listed = false;
    AnyMember([&](FileSystemHandler& member) {
        listed |= member.Enumerate(path, out, recursive, cookie, flags);
        return false;
    });
    return listed;
}

bool HandlerChain::Touch(FileEntryData&)
{
    return false;
}

bool HandlerChain::Exists(const FileEntryData& entry)
{
    return AnyMember([&](FileSystemHandler& member) { return member.Exists(entry); });
}
