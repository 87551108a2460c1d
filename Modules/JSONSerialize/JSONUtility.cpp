#include "Modules/JSONSerialize/JSONUtility.h"

#include "Modules/JSONSerialize/JSONRead.h"
#include "Modules/JSONSerialize/JSONTransferScriptingObject.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
// The texts of RapidJSON's parse error codes 1 to 17, in code order.
const char* const kParseErrorTexts[] = {
    "The document is empty.",
    "The document root must not follow by other values.",
    "Invalid value.",
    "Missing a name for object member.",
    "Missing a colon after a name of object member.",
    "Missing a comma or '}' after an object member.",
    "Missing a comma or ']' after an array element.",
    "Incorrect hex digit after \\u escape in string.",
    "The surrogate pair in string is invalid.",
    "Invalid escape character in string.",
    "Missing a closing quotation mark in string.",
    "Invalid encoding in string.",
    "Number too big to be stored in double.",
    "Miss fraction part in number.",
    "Miss exponent in number.",
    "Terminate parsing due to Handler error.",
    "Unspecific syntax error.",
};

const char* ParseErrorText(int code)
{
    constexpr int kCount = int(sizeof(kParseErrorTexts) / sizeof(kParseErrorTexts[0]));
    return code >= 1 && code <= kCount ? kParseErrorTexts[code - 1] : "Unknown error.";
}
} // namespace

core::unique_ptr<JSONRead> JSONUtility::CreateReaderFromString(char* text, core::string& error,
                                                               TransferInstructionFlags flags)
{
    core::unique_ptr<JSONRead> reader(OXLEN_NEW(JSONRead, kMemTempAlloc)(text, flags | kTransferSkipHierarchy, true),
                                      kMemTempAlloc);
    if (reader->HasParseError())
    {
        error = Format("JSON parse error: %s", ParseErrorText(reader->GetParseError()));
        reader.reset();
    }
    else if (!reader->IsRootObject())
    {
        error = "JSON must represent an object type.";
        reader.reset();
    }
    return reader;
}

void JSONUtility::SerializeObject(ScriptingObjectPtr object, core::string& out, bool prettyPrint,
                                  TransferInstructionFlags flags)
{
    if (!object)
        return;
    JSONWrite writer(flags | kTransferSkipHierarchy);
    TransferScriptingObject(writer, object, scripting_object_get_class(object), nullptr);
    writer.OutputToString(out, prettyPrint);
}

ScriptingObjectPtr JSONUtility::DeserializeObject(core::string& json, ScriptingClassPtr klass, core::string& error,
                                                  TransferInstructionFlags flags)
{
    core::unique_ptr<JSONRead> reader = CreateReaderFromString(const_cast<char*>(json.c_str()), error, flags);
    if (!reader)
        return ScriptingObjectPtr();
    ScriptingObjectPtr object = Scripting::RuntimeCreateAndInitObjectLogException(klass);
    TransferScriptingObject(*reader, object, klass, nullptr);
    return object;
}

bool JSONUtility::DeserializeObjectOverwriting(core::string& json, ScriptingObjectPtr object, core::string& error,
                                               TransferInstructionFlags flags)
{
    core::unique_ptr<JSONRead> reader = CreateReaderFromString(const_cast<char*>(json.c_str()), error, flags);
    if (!reader)
        return false;
    TransferScriptingObject(*reader, object, scripting_object_get_class(object), nullptr);
    return true;
}

core::string ToJsonInternal(ScriptingObjectPtr object, bool prettyPrint)
{
    core::string json(kMemTempAlloc);
    JSONUtility::SerializeObject(object, json, prettyPrint, kNoTransferInstructionFlags);
    return json;
}

namespace
{
// A new object only of a class that can have instances of its own: an engine object's wrapper
// would have no native object, and abstract or open generic classes no instances.
bool CanCreateObjectFromJSON(ScriptingClassPtr klass)
{
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    return !scripting_class_is_abstract(klass) && !scripting_class_is_interface(klass) &&
           !(scripting_class_is_generic(klass) && !scripting_class_is_inflated(klass)) &&
           (core == nullptr || core->object == nullptr || !scripting_class_is_subclass_of(klass, core->object));
}
} // namespace

ScriptingObjectPtr FromJsonInternal(const core::string& json, ScriptingObjectPtr objectToOverwrite,
                                    ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    // Parsed in place: the caller's text stays intact.
    core::string copy(json.c_str(), json.size(), kMemTempAlloc);
    core::string error(kMemTempAlloc);
    ScriptingObjectPtr result = objectToOverwrite;
    if (objectToOverwrite)
    {
        JSONUtility::DeserializeObjectOverwriting(copy, objectToOverwrite, error, kNoTransferInstructionFlags);
    }
    else if (klass == nullptr)
    {
        *exception = Scripting::CreateArgumentNullException("type");
        return ScriptingObjectPtr();
    }
    else if (!CanCreateObjectFromJSON(klass))
    {
        *exception = Scripting::CreateArgumentException("Cannot deserialize JSON to new instances of type '%s.'",
                                                        scripting_class_get_name(klass));
        return ScriptingObjectPtr();
    }
    else
    {
        result = JSONUtility::DeserializeObject(copy, klass, error, kNoTransferInstructionFlags);
    }
    if (!error.empty())
    {
        *exception = Scripting::CreateArgumentException("%s", error.c_str());
        return ScriptingObjectPtr();
    }
    return result;
}
