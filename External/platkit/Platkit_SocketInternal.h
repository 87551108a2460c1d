#pragma once
// Shared by the socket sources (library-internal; OS headers allowed here): descriptor checks,
// address conversion and the mapping of the system's error numbers.
#include <sys/socket.h>

#include "External/platkit/Platkit_ErrorState.h"
#include "External/platkit/Platkit_NetworkAddress.h"
#include "External/platkit/Platkit_Socket.h"

namespace OxlenClassic
{
// The descriptor of `socket`, or -1 with InvalidArgument stored when it cannot be one.
int Platkit_Socket_Descriptor(Platkit_Socket_Handle socket, Platkit_ErrorState* errorState);

// Fills `storage` from `address`; InvalidArgument for a null address or a family other than
// IPv4 and IPv6.
bool Platkit_Socket_ToSystemAddress(const Platkit_NetworkAddress* address, sockaddr_storage& storage, socklen_t& length,
                                    Platkit_ErrorState* errorState);
// Fills `address` from a system address; false for a family other than IPv4 and IPv6 or a
// length too short for its family.
bool Platkit_Socket_FromSystemAddress(const sockaddr_storage& storage, socklen_t length,
                                      Platkit_NetworkAddress* address);

Platkit_ErrorCode Platkit_Socket_ErrorCodeFromErrno(int errorNumber);
// Stores the mapped code with the error number.
void Platkit_Socket_RaiseErrno(Platkit_ErrorState* errorState, int errorNumber);
} // namespace OxlenClassic
