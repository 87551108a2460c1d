#include "Modules/JSONSerialize/JSONUtility.h"

#include "Modules/JSONSerialize/JSONRead.h"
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
