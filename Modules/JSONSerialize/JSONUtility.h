#pragma once
// JSONUtility: one-call conversions between engine values and JSON text. SerializeToJSON writes any
// value whose type transfers itself (a Transfer member or serialize traits) as a compact JSON
// object; CreateReaderFromString makes a reader over a text that must be one JSON object, or
// explains why not. For scripts, the fields of a managed object to JSON and back, into a new or an
// existing object. Every call makes its own visitor and temporary strings, so any thread may call
// (the managed ones: any thread that may call into the managed runtime).
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/UniquePtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/TransferFlags.h"

class JSONRead;
class ScriptingExceptionPtr;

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

    // The object's fields as a JSON object into out; a null object leaves out as it was.
    static void SerializeObject(ScriptingObjectPtr object, core::string& out, bool prettyPrint,
                                TransferInstructionFlags flags);
    // A new object of klass (its parameterless constructor run) filled from json, which is parsed in
    // place; null with error set for a text the reader refuses.
    static ScriptingObjectPtr DeserializeObject(core::string& json, ScriptingClassPtr klass, core::string& error,
                                                TransferInstructionFlags flags);
    // Fills the object from json; false with error set for a text the reader refuses.
    static bool DeserializeObjectOverwriting(core::string& json, ScriptingObjectPtr object, core::string& error,
                                             TransferInstructionFlags flags);
};

// The native bodies of the scripts' JsonUtility calls. FromJsonInternal fills objectToOverwrite, or
// a new object of klass when it is null; an error becomes an ArgumentException in exception, and the
// result is then null.
core::string ToJsonInternal(ScriptingObjectPtr object, bool prettyPrint);
ScriptingObjectPtr FromJsonInternal(const core::string& json, ScriptingObjectPtr objectToOverwrite,
                                    ScriptingClassPtr klass, ScriptingExceptionPtr* exception);

template <class T>
void JSONUtility::SerializeToJSON(const T& value, core::string& out)
{
    JSONWrite writer(kNoTransferInstructionFlags);
    SerializeTraits<T>::Transfer(const_cast<T&>(value), writer);
    writer.OutputToString(out, false);
}
