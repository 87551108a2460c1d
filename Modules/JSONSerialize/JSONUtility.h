#pragma once
// JSONUtility: one-call conversions between engine values and JSON text. SerializeToJSON writes any
// value whose type transfers itself (a Transfer member or serialize traits) as a compact JSON
// object; CreateReaderFromString makes a reader over a text that must be one JSON object, or
// explains why not. Every call makes its own visitor and temporary strings, so any thread may call.
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/UniquePtr.h"
#include "Runtime/Serialize/TransferFlags.h"

class JSONRead;

class JSONUtility
{
public:
    // value's fields become the members of the root; out is replaced.
    template <class T>
    static void SerializeToJSON(const T& value, core::string& out);

    // Parses text in place (it is changed and must outlive the reader), with the instruction flags
    // plus kTransferSkipHierarchy. Null, with error set, for a text that does not parse ("JSON parse
    // error: %s", RapidJSON's text of the error) or whose root is not an object ("JSON must represent
    // an object type.").
    static core::unique_ptr<JSONRead> CreateReaderFromString(char* text, core::string& error,
                                                             TransferInstructionFlags flags);
};

template <class T>
void JSONUtility::SerializeToJSON(const T& value, core::string& out)
{
    JSONWrite writer(kNoTransferInstructionFlags);
    SerializeTraits<T>::Transfer(const_cast<T&>(value), writer);
    writer.OutputToString(out, false);
}
