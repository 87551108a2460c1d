#pragma once
// The real bodies of the stand-in's engine methods where the engine relies on what they do
// (NatrunStubAssemblies.h names them). Built on the runtime's exported functions only.
#include "Platform/Natrun/NatrunBuilder.h"

namespace natrun
{
namespace stubs
{
// What every other method does: nothing, answering null (false, 0, no object).
NatrunObject* ReturnNothing(const NatrunMethod* method, void* self, void** arguments);
// A boxed true.
NatrunObject* ReturnTrue(const NatrunMethod* method, void* self, void** arguments);
// SetupCoroutine.InvokeMoveNext(IEnumerator enumerator, IntPtr returnValueAddress): the
// enumerator's MoveNext, its result stored as a bool at the address.
NatrunObject* InvokeMoveNext(const NatrunMethod* method, void* self, void** arguments);
// SetupCoroutine.InvokeMember(object target, string name, object argument): the target's method of
// that name, with the argument when it is not null and without any otherwise; its result.
NatrunObject* InvokeMember(const NatrunMethod* method, void* self, void** arguments);
// ManagedStreamHelpers: the stream's own members, as a System.IO.Stream has them (Read(byte[], int,
// int) -> int, Seek(long, int) -> long, get_Length() -> long), with the result stored at the last
// argument's address. What the stream raises goes to the caller.
// ManagedStreamRead(byte[] buffer, int offset, int count, Stream stream, IntPtr bytesRead)
NatrunObject* ManagedStreamRead(const NatrunMethod* method, void* self, void** arguments);
// ManagedStreamSeek(long offset, int origin, Stream stream, IntPtr position)
NatrunObject* ManagedStreamSeek(const NatrunMethod* method, void* self, void** arguments);
// ManagedStreamLength(Stream stream, IntPtr length)
NatrunObject* ManagedStreamLength(const NatrunMethod* method, void* self, void** arguments);
} // namespace stubs
} // namespace natrun
