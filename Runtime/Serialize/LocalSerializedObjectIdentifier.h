#pragma once
// LocalSerializedObjectIdentifier: a reference as a serialized file stores it, and the conversions
// between it and instance ids. The persistent manager performs the conversions and installs them
// here; without it no object has a file-local identifier (instance ids convert to {0, 0} and
// identifiers to 0).
#include <cstdint>

struct LocalSerializedObjectIdentifier
{
    // 0: this file; n > 0: the file's external reference n - 1.
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;

    friend bool operator==(const LocalSerializedObjectIdentifier& a, const LocalSerializedObjectIdentifier& b)
    {
        return a.localSerializedFileIndex == b.localSerializedFileIndex &&
               a.localIdentifierInFile == b.localIdentifierInFile;
    }
};

struct LocalIdentifierConversions
{
    void (*instanceIDToLocal)(int32_t instanceID, LocalSerializedObjectIdentifier& identifier);
    void (*localToInstanceID)(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID);
};

// Null removes them. Installed before loading starts; read from any thread afterwards.
void SetLocalIdentifierConversions(const LocalIdentifierConversions* conversions);

void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier);
void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                 int32_t& instanceID);
