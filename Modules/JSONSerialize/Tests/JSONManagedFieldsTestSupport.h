#pragma once
// Shared by the tests of managed objects over JSON: the managed-field test classes with the JSON
// module initialised (its traits and cache builder), and conversions through the utility's
// script-facing bodies.
#include <string>

#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/JSONSerialize/JSONTransferScriptingObject.h"
#include "Modules/JSONSerialize/JSONUtility.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"

class JSONManagedFieldsTest : public ManagedFieldsTest
{
protected:
    void SetUp() override
    {
        ManagedFieldsTest::SetUp();
        InitializeJSONSerializeModule();
        CreateJSONTransferFunctionScriptingTraits();
        TakeLog();
    }
    void TearDown() override
    {
        CleanupJSONSerializeModule();
        ManagedFieldsTest::TearDown();
    }

    static std::string ToJson(ScriptingObjectPtr object, bool prettyPrint = false)
    {
        return ToJsonInternal(object, prettyPrint).c_str();
    }
    // Reads into the object; the exception's description, empty for none.
    static std::string Overwrite(ScriptingObjectPtr object, const std::string& json)
    {
        ScriptingExceptionPtr exception;
        FromJsonInternal(core::string(json.c_str(), json.size()), object, nullptr, &exception);
        return DescribeManagedException(exception);
    }
    static ScriptingObjectPtr FromJson(const char* className, const std::string& json)
    {
        ScriptingExceptionPtr exception;
        ScriptingObjectPtr object = FromJsonInternal(core::string(json.c_str(), json.size()), ScriptingObjectPtr(),
                                                     FieldClass(className), &exception);
        EXPECT_EQ(DescribeManagedException(exception), "");
        return object;
    }
};
