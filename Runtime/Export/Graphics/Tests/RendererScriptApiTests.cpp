// Renderers driven through their script class: the material instance, shared materials, property blocks
// copied in and out, and sorting.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Graphics/Tests/ScriptGraphicsTestSupport.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/MaterialPropertyBlock.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Shader.h"

#include <gtest/gtest.h>

namespace
{
// Sets materials, property blocks and sorting values through a renderer's script object, then
// checks them on the native renderer or by reading them back through the script. SetUp builds one
// game object with a native mesh renderer and fetches the script wrapper for it, so m_Script and
// m_Native are two views of the same component. Tests record the materials they cause to exist in
// m_Materials. TearDown destroys the object, then those materials, and only then lets the base
// fixture take down the shaders and the script runtime.
class RendererScriptApiTest : public scriptgraphics::ScriptGraphicsTest
{
protected:
    void SetUp() override
    {
        ScriptGraphicsTest::SetUp();
        m_Shader = Load(materialtest::ColorShaderSource());
        m_Object = &NewGameObject("Tile");
        m_Native = &AddComponent<MeshRenderer>(*m_Object);
        m_Script = ZorvaEngine::FromScriptingObject<ZorvaEngine::MeshRenderer>(GetOrCreateScriptingWrapper(m_Native));
    }
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyGameObject(*m_Object);
        for (Material* material : m_Materials)
            DestroyObjectHighLevel(material);
        ScriptGraphicsTest::TearDown();
    }
    Material* NewMaterial(const char* name)
    {
        Material* material = New(m_Shader);
        material->SetName(name);
        m_Materials.push_back(material);
        return material;
    }
    ZorvaEngine::Material* Script(Material* material)
    {
        return ZorvaEngine::FromScriptingObject<ZorvaEngine::Material>(GetOrCreateScriptingWrapper(material));
    }

    Shader* m_Shader = nullptr;
    // Null once a test has destroyed the object itself, which keeps TearDown from destroying it a
    // second time.
    GameObject* m_Object = nullptr;
    MeshRenderer* m_Native = nullptr;
    ZorvaEngine::MeshRenderer* m_Script = nullptr;
    std::vector<Material*> m_Materials;
};

TEST_F(RendererScriptApiTest, MaterialMakesOneInstanceThatSharedMaterialThenReturns)
{
    // The shared material is given natively by instance ID, so the first script read of the
    // material is what makes the instance.
    m_Native->SetMaterial(NewMaterial("Stone")->GetInstanceID(), 0);
    ZorvaEngine::Material* first = m_Script->get_material();
    ZorvaEngine::Material* second = m_Script->get_material();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    auto* instance = static_cast<Material*>(first->GetCachedPtr());
    EXPECT_STREQ("Stone (Instance)", instance->GetName());
    // The getter made this instance, not NewMaterial, so it is added by hand for TearDown to
    // destroy.
    m_Materials.push_back(instance);
    EXPECT_EQ(first, m_Script->get_sharedMaterial());

    // Three materials, then the shared one cleared: the count stays, slot 0 empties; on none it becomes 1.
    auto* three = Tarvik::Array<ZorvaEngine::Material*>::New(3);
    for (int i = 0; i < 3; ++i)
        (*three)[i] = Script(NewMaterial("Slot"));
    m_Script->set_sharedMaterials(three);
    m_Script->set_sharedMaterial(nullptr);
    EXPECT_EQ(3, m_Native->GetMaterialCount());
    EXPECT_EQ(kInstanceIDNone, m_Native->GetMaterial(0));
    // Clearing the shared material touches slot 0 alone, so slots 1 and 2 must still hold the IDs
    // given through the array.
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(static_cast<Material*>((*three)[i]->GetCachedPtr())->GetInstanceID(), m_Native->GetMaterial(i));
    EXPECT_EQ(3, m_Script->get_sharedMaterials()->Length());
    // An empty array is accepted and leaves no slots, unlike the null array below, which raises.
    m_Script->set_sharedMaterials(Tarvik::Array<ZorvaEngine::Material*>::New(0));
    m_Script->set_sharedMaterial(nullptr);
    EXPECT_EQ(1, m_Native->GetMaterialCount());
    EXPECT_EQ("ArgumentNullException", Raised([&] { m_Script->set_sharedMaterials(nullptr); }).first);
}

TEST_F(RendererScriptApiTest, PropertyBlocksAreCopiedInAndOut)
{
    auto* block = Tarvik::New<ZorvaEngine::MaterialPropertyBlock>();
    block->SetFloat(ZorvaEngine::Shader::PropertyToID(Tarvik::String::New("_Glow")), 2.5f);
    m_Script->SetPropertyBlock(block);
    ASSERT_NE(nullptr, m_Native->GetCustomProperties());
    EXPECT_NE(static_cast<void*>(m_Native->GetCustomProperties()), block->m_Ptr) << "copied, not shared";
    // Emptying the script's block after handing it over tells a copy from a reference: with shared
    // storage the read below would find 0 properties instead of 1.
    block->Clear();
    auto* read = Tarvik::New<ZorvaEngine::MaterialPropertyBlock>();
    m_Script->GetPropertyBlock(read);
    EXPECT_EQ(1, static_cast<ShaderPropertySheet*>(read->m_Ptr)->GetPropertyCount()) << "the renderer kept its copy";

    m_Script->SetPropertyBlock(nullptr);
    EXPECT_EQ(nullptr, m_Native->GetCustomProperties());
    // The block still holds the property from the earlier read, so a count of 0 proves that
    // reading from a renderer without properties empties the destination rather than leaving it
    // alone.
    m_Script->GetPropertyBlock(read);
    EXPECT_EQ(0, static_cast<ShaderPropertySheet*>(read->m_Ptr)->GetPropertyCount()) << "cleared without a sheet";
    read->Dispose();
    // A disposed block is still a non-null script object, yet it is refused like a null argument,
    // under the parameter name "dest".
    const auto raised = Raised([&] { m_Script->GetPropertyBlock(read); });
    EXPECT_EQ("ArgumentNullException", raised.first);
    EXPECT_EQ("dest", raised.second);
    block->Dispose();
}

TEST_F(RendererScriptApiTest, SortingOrderWrapsToSixteenBitsAndUnknownLayersAreRefused)
{
    // 40000 is above the signed 16-bit maximum of 32767, so it comes back as 40000 - 65536 =
    // -25536.
    m_Script->set_sortingOrder(40000);
    EXPECT_EQ(-25536, m_Script->get_sortingOrder());
    // Read beforehand so that the check after the refused ID compares with the actual previous
    // layer.
    const int32_t layer = m_Script->get_sortingLayerID();
    m_Script->set_sortingLayerID(12345);
    EXPECT_EQ(layer, m_Script->get_sortingLayerID());
    EXPECT_EQ(1, m_Log->Count("Invalid layer id. Please use the unique id of the layer (which is not the same as its "
                              "index in the list)."));
    // Drops the message logged for the bad ID, so the next count covers the name setter alone.
    m_Log->Clear();
    m_Script->set_sortingLayerName(Tarvik::String::New("NoSuchLayer"));
    EXPECT_EQ(0, m_Log->Count("layer")) << "an unknown name falls back to the default layer silently";
    EXPECT_EQ(0, m_Script->get_sortingLayerID());

    // The script object outlives its native renderer here, and using it must raise a script
    // exception instead of reaching the destroyed component.
    DestroyGameObject(*m_Object);
    m_Object = nullptr;
    EXPECT_EQ("NullReferenceException", Raised([&] { m_Script->get_sortingOrder(); }).first);
}
} // namespace
