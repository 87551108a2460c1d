#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

OXLEN_IMPLEMENT_OBJECT(TestAbstractBase, 90001);
OXLEN_IMPLEMENT_OBJECT(TestShape, 90002);
OXLEN_IMPLEMENT_OBJECT(TestCircle, 90003);
OXLEN_IMPLEMENT_OBJECT(TestBox, 90004);
OXLEN_IMPLEMENT_OBJECT(TestStandalone, 90005);

void TestShape::InitializeClass()
{
    g_ClassCallbacks.push_back("TestShape initialize");
}

void TestShape::PostInitializeClass()
{
    g_ClassCallbacks.push_back("TestShape post-initialize");
}

void TestShape::CleanupClass()
{
    g_ClassCallbacks.push_back("TestShape cleanup");
}

void TestStandalone::InitializeClass()
{
    g_ClassCallbacks.push_back("TestStandalone initialize");
}

void TestStandalone::CleanupClass()
{
    g_ClassCallbacks.push_back("TestStandalone cleanup");
}

const ConstVariantRef* TestBox::RegisterAttributes(size_t& count)
{
    static const HasNoReferencesAttribute noReferences;
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(noReferences)};
    count = 1;
    return attributes;
}

void BaseClassesTest::SetUp()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterBuiltinTypes();
    RegisterOxlenClass<TestStandalone>("Test");
    RegisterOxlenClass<TestShape>("Test");
    RegisterOxlenClass<TestCircle>("Test");
    RegisterOxlenClass<TestBox>("Test");
    RegisterOxlenClass<TestAbstractBase>("Test");
    TypeManager::Get().InitializeAllTypes();
    g_ClassCallbacks.clear();
    TestShape::mainThreadCleanups = 0;
}

void BaseClassesTest::TearDown()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

Object* BaseClassesTest::Make(const Oxlen::Type* type)
{
    return Object::Produce(TypeOf<Object>(), type, 0, kMemBaseObject, kCreateRegistered);
}

size_t BaseClassesTest::RegisteredCount()
{
    return Object::ms_IDToPointer->size();
}
