#include "Runtime/Scripting/Tests/ScriptHostTestSupport.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Scripting/Scripting.h"

OXLEN_IMPLEMENT_OBJECT(TestScriptBehaviour, 91125);

const ConstVariantRef* TestScriptBehaviour::RegisterAttributes(size_t& count)
{
    static const ManagedObjectHostAttribute host = {[](Object* object) -> void* {
        return static_cast<IManagedObjectHost*>(static_cast<TestScriptBehaviour*>(object));
    }};
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(host)};
    count = 1;
    return attributes;
}

void TestScriptBehaviour::Host(ScriptingObjectPtr managed)
{
    instance = managed;
    Scripting::ConnectScriptingWrapperToObject(managed, this);
}
