#pragma once
// What an archive storage converter tells its owner, on the thread that does the conversion: the
// blocks info was read (the moment to choose the target with InitializeTargetArchive), and the
// directory was read. Returning false aborts the conversion.
class ArchiveStorageConverter;
class ArchiveStorageReader;

class IArchiveStorageConverterListener
{
public:
    virtual bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter,
                                                     ArchiveStorageReader* reader) = 0;
    virtual bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter,
                                                        ArchiveStorageReader* reader) = 0;

protected:
    // Not deleted through this interface.
    ~IArchiveStorageConverterListener() = default;
};
