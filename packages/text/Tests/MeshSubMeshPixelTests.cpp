// The 3D text's sub-mesh objects through a camera on Mesa: the set-up pass gives a fallback font's characters a
// child with its own renderer, which draws the quad written into its buffer; retired, its cleared vertices draw
// nothing, and disabled it has no mesh to draw.

#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/TextCore/FontEngine.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "packages/text/Tests/SubMeshTestSupport.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/GC.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace meshsubmeshpixeltest
{
using namespace Zorva::Text;

class MeshSubMeshPixelTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Sub Mesh Pixel Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kTextCoreModuleImage,
                                                                              ZorvaEngine::kTextRenderingModuleImage});
        RGX_PackageSettings::s_instance = Keep(ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>());
    }
    void TearDown() override
    {
        RGX_PackageSettings::s_instance = nullptr;
        for (Tarvik::GCHandle handle : m_Kept)
            if (auto* object = static_cast<ZorvaEngine::Object*>(Tarvik::HandleTarget(handle));
                ZorvaEngine::Object::op_Implicit(object))
                ZorvaEngine::Object::DestroyImmediate(object);
        for (Tarvik::GCHandle handle : m_Kept)
            Tarvik::FreeHandle(handle);
        m_Kept.clear();
        GetRendererScene().ApplyPendingChanges();
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }
    // Kept alive and destroyed with the test, in the order made.
    template <class T> T* Keep(T* object)
    {
        m_Kept.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }
    ZorvaEngine::Material* Colour(const ColorRGBAf& colour)
    {
        return ZorvaEngine::FromScriptingObject<ZorvaEngine::Material>(GetOrCreateScriptingWrapper(Opaque(colour)));
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<Tarvik::GCHandle> m_Kept;
};

TEST_F(MeshSubMeshPixelTest, AFallbackDrawsThroughItsSubMeshUntilRetired)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    ZorvaEngine::Material* red = Colour(ColorRGBAf(1, 0, 0, 1));
    RGX_FontAsset* own = Keep(texttest::StaticFont({'A'}, Colour(ColorRGBAf(0, 1, 0, 1))));
    RGX_FontAsset* fallback = Keep(texttest::StaticFont({'C'}, red));
    own->set_fallbackFontAssets(Tarvik::New<Tarvik::List<RGX_FontAsset*>>());
    own->get_fallbackFontAssets()->Add(fallback);

    auto* go = Keep(Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("text")));
    go->AddComponent<ZorvaEngine::MeshRenderer>();
    RGX_TextBase* text = go->AddComponent<RGX_TextBase>();
    text->m_fontAsset = own;
    text->m_sharedMaterial = own->m_defaultMaterial;
    text->m_mesh = Keep(Tarvik::New<ZorvaEngine::Mesh>());

    Tarvik::Array<RGX_SubMesh*>* subs = nullptr;
    ASSERT_EQ(2, text->PrepareCharactersForMesh(texttest::ParseBufferOf(u"AC"), subs));
    RGX_SubMesh* sub = (*subs)[1];
    ASSERT_NE(nullptr, sub);
    RGX_MeshInfo& buffer = (*text->get_textInfo()->meshInfo)[1];
    ASSERT_EQ(sub->get_mesh(), buffer.mesh);
    // A quad of half a unit each way: 16 pixels either side of the centre.
    texttest::UploadFirstQuad(buffer, -0.5f, -0.5f, 0.5f, 0.5f);
    std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(pixels, 32, 32));
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(pixels, 17, 46));
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(pixels, 14, 32)) << "outside the quad";

    // Disabled, the object has no mesh on its filter; enabled again, the same one draws.
    sub->set_enabled(false);
    pixels = Render(camera);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(pixels, 32, 32));
    sub->set_enabled(true);
    pixels = Render(camera);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(pixels, 32, 32));

    // Without the C the object is retired: its vertices are cleared on its mesh, so nothing is drawn.
    ASSERT_EQ(2, text->PrepareCharactersForMesh(texttest::ParseBufferOf(u"AA"), subs));
    pixels = Render(camera);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(pixels, 32, 32));
    EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(sub)) << "kept for the next use";
}
} // namespace meshsubmeshpixeltest
