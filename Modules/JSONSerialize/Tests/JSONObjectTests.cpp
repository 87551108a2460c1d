// Engine objects through the JSON visitors: every serializable class's Transfer is instantiated for
// them, so the JSON utility writes an object's fields and a reader fills them.
#include <string>

#include <gtest/gtest.h>

#include "Modules/JSONSerialize/JSONUtility.h"
#include "Modules/JSONSerialize/Tests/JSONTestSupport.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"

TEST_F(CoreClassesTest, JSONCarriesTheFieldsOfEngineObjects)
{
    GameObject* gameObject = MakeGameObject("Cube", true);
    TestComponent* component = AddTestComponent(*gameObject, "box");
    core::string text(kMemTempAlloc);
    JSONUtility::SerializeToJSON(*gameObject, text);
    EXPECT_EQ(ToStd(text), "{\"serializedVersion\":\"6\",\"m_Component\":[{\"component\":{\"instanceID\":" +
                               std::to_string(component->GetInstanceID()) +
                               "}}],\"m_Layer\":0,\"m_Name\":\"Cube\",\"m_Tag\":0,\"m_IsActive\":true}");

    // Without the hierarchy links, only the named fields change.
    ReadJSON(
        "{\"m_Name\":\"Sphere\",\"m_Layer\":3,\"m_Component\":[]}",
        [&](JSONRead& transfer) { gameObject->Transfer(transfer); }, kTransferSkipHierarchy);
    EXPECT_STREQ(gameObject->GetName(), "Sphere");
    EXPECT_EQ(gameObject->GetLayer(), 3);
    EXPECT_EQ(gameObject->GetComponentCount(), 1);
    EXPECT_TRUE(gameObject->IsSelfActive());

    TestNamedAsset* asset = Make<TestNamedAsset>();
    asset->SetName("asset");
    EXPECT_EQ(WriteJSON([&](JSONWrite& transfer) { asset->Transfer(transfer); }), "{\"m_Name\":\"asset\"}");
    EXPECT_EQ(WriteJSON([&](JSONWrite& transfer) { asset->Transfer(transfer); }, false, kTransferSkipOmittable), "{}");
}
