#pragma once
// TransferBase: the state every transfer visitor starts with: the instruction flags, user data for
// type-specific transfer code, the managed-reference state and registry provider of managed-object
// serialization, the resolver of file-local identifiers, the folder of streamed data and the
// invalid-data flag. All are zero on construction. A visitor lives for one transfer on one thread.
#include <cstdint>

#include "Runtime/Core/Function.h"
#include "Runtime/Serialize/TransferFlags.h"

// The name of an object's root field, typed with the object's class name.
constexpr const char kTransferNameIdentifierBase[] = "Base";

class ILSOIResolver;
class ManagedReferencesRegistry;
class ManagedReferencesTransferState;

// What the visitors' operations name.
struct StreamingInfo;
enum ActiveResourceImage : int32_t;
namespace Oxlen
{
class Type;
}
template <typename T>
class PPtr;
template <typename T>
class ImmediatePtr;

class TransferBase
{
public:
    typedef core::function<ManagedReferencesRegistry*(bool)> RegistryProvider;

    TransferInstructionFlags GetFlags() const { return m_Flags; }
    void SetFlags(TransferInstructionFlags flags) { m_Flags = flags; }
    bool HasFlag(TransferInstructionFlags flag) const { return (m_Flags & flag) != 0; }
    bool NeedsInstanceIDRemapping() const { return HasFlag(kTransferFileLocalIds); }

    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    // Registers and unregisters itself (managed-object serialization).
    ManagedReferencesTransferState* GetManagedReferencesTransferState() const { return m_ManagedReferencesState; }
    void SetManagedReferencesTransferState(ManagedReferencesTransferState* state) { m_ManagedReferencesState = state; }
    RegistryProvider* GetRegistryProvider() const { return m_RegistryProvider; }
    void SetRegistryProvider(RegistryProvider* provider) { m_RegistryProvider = provider; }

    ILSOIResolver* GetResolver() const { return m_Resolver; }
    void SetResolver(ILSOIResolver* resolver) { m_Resolver = resolver; }
    // Prefixed to the paths of streamed data on read; null for none.
    const char* GetResourceFolder() const { return m_ResourceFolder; }
    void SetResourceFolder(const char* folder) { m_ResourceFolder = folder; }

    // Set when a managed type named in the data cannot be resolved.
    bool HasInvalidData() const { return m_InvalidData; }
    void SetInvalidData(bool invalid) { m_InvalidData = invalid; }

protected:
    TransferBase() = default;
    TransferBase(const TransferBase&) = delete;
    TransferBase& operator=(const TransferBase&) = delete;

    TransferInstructionFlags m_Flags = kNoTransferInstructionFlags;
    void* m_UserData = nullptr;
    ManagedReferencesTransferState* m_ManagedReferencesState = nullptr;
    RegistryProvider* m_RegistryProvider = nullptr;
    ILSOIResolver* m_Resolver = nullptr;
    const char* m_ResourceFolder = nullptr;
    bool m_InvalidData = false;
};
