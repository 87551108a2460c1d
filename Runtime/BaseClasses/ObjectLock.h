#pragma once
// The object lock: one reader/writer lock over the instance-id map and the per-type object sets.
// Registration, id allocation, unregistration and unloading take it for writing; lookups take it
// for reading. Requests nest per thread (each is paired with one release); a thread that holds it
// for writing may also ask for reading. A thread that holds it only for reading must not ask for
// writing: that stops the process, since the upgrade could deadlock or write under readers.

void SetObjectLockForWrite();
void SetObjectLockForRead();
void ReleaseObjectLock();
// Whether the calling thread holds the lock for writing.
bool IsObjectLockHeldForWriting();

class AutoObjectLockForWrite
{
public:
    AutoObjectLockForWrite() { SetObjectLockForWrite(); }
    ~AutoObjectLockForWrite() { ReleaseObjectLock(); }
    AutoObjectLockForWrite(const AutoObjectLockForWrite&) = delete;
    AutoObjectLockForWrite& operator=(const AutoObjectLockForWrite&) = delete;
};

class AutoObjectLockForRead
{
public:
    AutoObjectLockForRead() { SetObjectLockForRead(); }
    ~AutoObjectLockForRead() { ReleaseObjectLock(); }
    AutoObjectLockForRead(const AutoObjectLockForRead&) = delete;
    AutoObjectLockForRead& operator=(const AutoObjectLockForRead&) = delete;
};
