// Sub-mesh objects of both text variants under an overlay canvas on Mesa: how they are made under their text,
// their material and fallback bookkeeping, masking and culling of the canvas variant, the 3D variant's mesh on
// its filter and its delayed destruction; and the canvas variant drawing what the set-up pass gave it, inside a
// mask and after it was retired, read back in pixels.

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "packages/text/Tests/SubMeshTestSupport.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/components/RGX_CanvasSubMesh.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/materials/RGX_MaterialRegistry.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"

#include "Tarvik/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace submeshtest
{
using namespace canvaspixels;
using namespace Zorva::Text;
using ZorvaEngine::Material;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

class SubMeshTest : public GraphicTest
{
protected:
    void SetUp() override
    {
        GraphicTest::SetUp();
        // The registry's class state outlives a test: each one starts with empty lists.
        RGX_MaterialRegistry::InitializeClass();
        RGX_PackageSettings::s_instance = Made(ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>());
    }
    void TearDown() override
    {
        RGX_PackageSettings::s_instance = nullptr;
        // Copies the registry made go before the device does.
        if (RGX_MaterialRegistry::s_stencilCopies != nullptr)
            for (RGX_StencilCopyEntry* entry : *RGX_MaterialRegistry::s_stencilCopies)
                Made(entry->stencilMaterial);
        if (RGX_MaterialRegistry::s_atlasCopies != nullptr)
            for (auto& entry : *RGX_MaterialRegistry::s_atlasCopies)
                Made(entry.value->fallbackMaterial);
        for (ZorvaEngine::GameObject* go : m_Roots)
            if (ZorvaEngine::Object::op_Implicit(go))
                ZorvaEngine::Object::DestroyImmediate(go);
        m_Roots.clear();
        for (ZorvaEngine::Object* object : m_Made)
            if (ZorvaEngine::Object::op_Implicit(object))
                ZorvaEngine::Object::DestroyImmediate(object);
        m_Made.clear();
        GraphicTest::TearDown();
    }
    template <class T> T* Made(T* object)
    {
        m_Made.push_back(Keep(object));
        return object;
    }
    // The canvas's UI material drawing a 1 x 1 texture of the colour.
    Material* Coloured(uint8_t r, uint8_t g, uint8_t b, const char* name)
    {
        Material* material = Made(Tarvik::New<Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
        material->set_name(Tarvik::String::New(name));
        material->set_mainTexture(ScriptTexture(1, 1, {ColorRGBA32(r, g, b, 255)}));
        return material;
    }
    RGX_FontAsset* Font(std::initializer_list<uint32_t> codes, Material* material)
    {
        return Made(texttest::StaticFont(codes, material));
    }
    // A text on a UI object of its own, without a canvas renderer: only its sub-meshes draw.
    RGX_TextBase* CanvasText(ZorvaEngine::GameObject* parent, Vector2 size = Vector2(200, 100))
    {
        return Keep(UIObject("text", parent, size)->AddComponent<RGX_TextBase>());
    }
    RGX_TextBase* MeshText()
    {
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("mesh text"));
        m_Roots.push_back(Keep(go));
        auto* renderer = go->AddComponent<ZorvaEngine::MeshRenderer>();
        renderer->set_sortingOrder(7);
        go->set_layer(5);
        return Keep(go->AddComponent<RGX_TextBase>());
    }
    static MaterialReference Reference(int32_t index, RGX_FontAsset* font, Material* material)
    {
        MaterialReference reference(index, font, nullptr, material, 0.0f);
        reference.isDefaultMaterial = true;
        return reference;
    }
    static int CountColour(const std::vector<uint8_t>& pixels, const Pixel& colour)
    {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += SameColour(colour, At(pixels, x, y)) ? 1 : 0;
        return count;
    }
    static bool Alive(ZorvaEngine::Object* object) { return ZorvaEngine::Object::op_Implicit(object); }
    // What the canvas text does after its layout: buffer j's first quad over the rectangle (canvas points, (0, 0)
    // at the screen's centre) into the object's mesh, and the mesh onto its canvas renderer.
    static void DrawQuad(RGX_TextBase* text, int32_t j, RGX_CanvasSubMesh* subMesh, float x0, float y0, float x1,
                         float y1)
    {
        RGX_MeshInfo& buffer = (*text->get_textInfo()->meshInfo)[j];
        ASSERT_NE(nullptr, buffer.positions);
        ASSERT_EQ(subMesh->get_mesh(), buffer.mesh) << "the buffer draws on the object's own mesh";
        texttest::UploadFirstQuad(buffer, x0, y0, x1, y1);
        subMesh->get_canvasRenderer()->SetMesh(buffer.mesh);
    }

    std::vector<ZorvaEngine::Object*> m_Made;
    std::vector<ZorvaEngine::GameObject*> m_Roots;
};

TEST_F(SubMeshTest, EachVariantIsMadeUnderItsTextWithTheReferencesMaterial)
{
    Material* green = Coloured(0, 255, 0, "Green");
    RGX_FontAsset* font = Font({'A'}, green);

    RGX_TextBase* meshText = MeshText();
    RGX_SubMesh* sub = RGX_SubMesh::AddSubTextObject(meshText, Reference(1, font, green));
    ASSERT_NE(nullptr, sub);
    ZorvaEngine::Transform* t = sub->get_transform();
    EXPECT_EQ(meshText->get_transform(), t->get_parent());
    EXPECT_EQ(Vector3(0, 0, 0), t->get_localPosition());
    EXPECT_EQ(Vector3(1, 1, 1), t->get_localScale());
    EXPECT_EQ(5, sub->get_gameObject()->get_layer());
    EXPECT_EQ("Text Sub Mesh Green", sub->get_gameObject()->get_name()->ToUtf8());
    ASSERT_TRUE(Alive(sub->get_renderer()));
    ASSERT_TRUE(Alive(sub->get_meshFilter()));
    EXPECT_EQ(green, sub->get_renderer()->get_sharedMaterial());
    EXPECT_EQ(green, sub->GetRendererMaterial());
    EXPECT_EQ(7, sub->get_renderer()->get_sortingOrder()) << "sorted with its text";
    EXPECT_EQ(font, sub->get_fontAsset());
    EXPECT_TRUE(sub->get_isDefaultMaterial());
    EXPECT_EQ(sub->get_mesh(), sub->get_meshFilter()->get_sharedMesh());

    RGX_TextBase* canvasText = CanvasText(CanvasObject());
    canvasText->get_rectTransform()->set_pivot(Vector2(0.25f, 0.75f));
    RGX_CanvasSubMesh* canvasSub = RGX_CanvasSubMesh::AddSubTextObject(canvasText, Reference(2, font, green));
    ASSERT_NE(nullptr, canvasSub);
    ZorvaEngine::RectTransform* rect = canvasSub->get_rectTransform();
    EXPECT_EQ(canvasText->get_transform(), rect->get_parent());
    EXPECT_EQ(Vector2(0, 0), rect->get_anchorMin());
    EXPECT_EQ(Vector2(1, 1), rect->get_anchorMax());
    EXPECT_EQ(Vector2(0, 0), rect->get_sizeDelta());
    EXPECT_EQ(Vector2(0.25f, 0.75f), rect->get_pivot());
    EXPECT_EQ("Text Canvas Sub Mesh Green", canvasSub->get_gameObject()->get_name()->ToUtf8());
    EXPECT_EQ(2, canvasSub->get_materialReferenceIndex());
    // Under no mask: the base material itself, no mask material held.
    EXPECT_EQ(green, canvasSub->GetRendererMaterial());
    EXPECT_EQ(green, canvasSub->GetModifiedMaterial(green));
    EXPECT_EQ(nullptr, canvasSub->m_MaskMaterial);
    EXPECT_EQ(green->get_mainTexture(), canvasSub->get_mainTexture());

    // A changed pivot is copied on request.
    canvasText->get_rectTransform()->set_pivot(Vector2(1, 0));
    canvasSub->SetPivotDirty();
    EXPECT_EQ(Vector2(1, 0), rect->get_pivot());
}

TEST_F(SubMeshTest, TheSameMaterialAgainChangesNothingAndTheFallbackHoldsOneReference)
{
    Material* green = Coloured(0, 255, 0, "Green");
    Material* red = Coloured(255, 0, 0, "Red");
    RGX_FontAsset* font = Font({'A'}, green);
    // Two fallback copies of the green material, each over another atlas; neither is held yet.
    Material* copyA = RGX_MaterialRegistry::AcquireAtlasCopy(green, Coloured(0, 0, 255, "Blue"));
    Material* copyB = RGX_MaterialRegistry::AcquireAtlasCopy(green, Coloured(255, 255, 0, "Yellow"));
    ASSERT_NE(copyA, copyB);

    auto run = [&](auto* sub, RGX_TextBase* text, const char* variant)
    {
        SCOPED_TRACE(variant);
        text->m_havePropertiesChanged = false;
        sub->set_material(green);
        EXPECT_EQ(nullptr, sub->m_material) << "the same material: no instance, nothing dirty";
        EXPECT_FALSE(text->get_havePropertiesChanged());
        sub->set_material(red);
        EXPECT_EQ(red, sub->get_sharedMaterial());
        EXPECT_EQ(red, sub->GetRendererMaterial());
        EXPECT_TRUE(text->get_havePropertiesChanged()) << "the text is asked to lay out again";
        EXPECT_THROW(sub->set_material(nullptr), Tarvik::ThrownException);
        EXPECT_EQ(red, sub->get_sharedMaterial());

        sub->set_fallbackMaterial(copyA);
        EXPECT_EQ(1, texttest::AtlasCopyCount(copyA));
        EXPECT_EQ(copyA, sub->get_sharedMaterial());
        EXPECT_EQ(copyA, sub->GetRendererMaterial());
        sub->set_fallbackMaterial(copyA);
        EXPECT_EQ(1, texttest::AtlasCopyCount(copyA)) << "the same fallback again";
        sub->set_fallbackMaterial(copyB);
        EXPECT_EQ(0, texttest::AtlasCopyCount(copyA));
        EXPECT_EQ(1, texttest::AtlasCopyCount(copyB));
        // Disabling lets go of the fallback.
        sub->set_enabled(false);
        EXPECT_EQ(0, texttest::AtlasCopyCount(copyB));
        EXPECT_EQ(nullptr, sub->get_fallbackMaterial());
        sub->set_enabled(true);
    };
    RGX_TextBase* meshText = MeshText();
    RGX_SubMesh* sub = RGX_SubMesh::AddSubTextObject(meshText, Reference(1, font, green));
    run(sub, meshText, "3D");
    // The 3D variant cannot compare without a shared material; the canvas one takes the new material.
    sub->m_sharedMaterial = nullptr;
    EXPECT_THROW(sub->set_material(red), Tarvik::ThrownException);

    RGX_TextBase* canvasText = CanvasText(CanvasObject());
    RGX_CanvasSubMesh* canvasSub = RGX_CanvasSubMesh::AddSubTextObject(canvasText, Reference(1, font, green));
    run(canvasSub, canvasText, "canvas");
    canvasSub->m_sharedMaterial = nullptr;
    canvasSub->set_material(red);
    EXPECT_EQ(red, canvasSub->get_sharedMaterial());

    // An instance is made once per source.
    canvasSub->m_material = nullptr;
    Material* instance = Made(canvasSub->get_material());
    EXPECT_NE(red, instance);
    EXPECT_EQ(instance, canvasSub->get_material());
    EXPECT_EQ(red->get_shader(), instance->get_shader());
}

TEST_F(SubMeshTest, ADisabledMeshSubMeshHasNoMeshAndGoesASecondAfterDestroySelf)
{
    Material* green = Coloured(0, 255, 0, "Green");
    RGX_SubMesh* sub = RGX_SubMesh::AddSubTextObject(MeshText(), Reference(1, Font({'A'}, green), green));
    ZorvaEngine::Mesh* mesh = sub->get_mesh();
    ASSERT_TRUE(Alive(mesh));
    sub->set_enabled(false);
    EXPECT_EQ(nullptr, sub->get_meshFilter()->get_sharedMesh());
    sub->set_enabled(true);
    EXPECT_EQ(mesh, sub->get_meshFilter()->get_sharedMesh()) << "the same mesh back";

    ZorvaEngine::GameObject* go = sub->get_gameObject();
    // Destroying after a delay is for a playing world.
    SetIsWorldPlaying(true);
    sub->DestroySelf();
    // The clock moves in frames of at most a third of a second: small steps, timed by the engine's clock.
    const double start = m_Time->GetCurTime();
    while (m_Time->GetCurTime() - start < 0.9)
        Frame(0.05);
    EXPECT_TRUE(Alive(go)) << "0.9 s later";
    while (m_Time->GetCurTime() - start < 1.1)
        Frame(0.05);
    EXPECT_FALSE(Alive(go)) << "1.1 s later";
    EXPECT_FALSE(Alive(mesh)) << "its mesh goes with it";
    SetIsWorldPlaying(false);
}

TEST_F(SubMeshTest, ACanvasSubMeshCullsUnlessItsTextIgnoresRectMasksAndRebuildsOnlyItsMaterial)
{
    Material* green = Coloured(0, 255, 0, "Green");
    RGX_TextBase* text = CanvasText(CanvasObject());
    RGX_CanvasSubMesh* sub = RGX_CanvasSubMesh::AddSubTextObject(text, Reference(1, Font({'A'}, green), green));
    ZorvaEngine::CanvasRenderer* renderer = sub->get_canvasRenderer();
    const ZorvaEngine::Rect farAway(1000, 1000, 10, 10);
    text->set_ignoreRectMaskCulling(true);
    sub->Cull(farAway, true);
    EXPECT_FALSE(renderer->get_cull()) << "stays drawn outside the clip rect";
    text->set_ignoreRectMaskCulling(false);
    sub->Cull(farAway, true);
    EXPECT_TRUE(renderer->get_cull());
    sub->Cull(ZorvaEngine::Rect(-500, -500, 1000, 1000), true);
    EXPECT_FALSE(renderer->get_cull());

    // The material applies at once and once more in the before-render phase; geometry is the text's.
    sub->SetMaterialDirty();
    EXPECT_TRUE(sub->m_materialDirty);
    sub->Rebuild(ZorvaEngine::UI::CanvasUpdate::Layout);
    EXPECT_TRUE(sub->m_materialDirty);
    sub->Rebuild(ZorvaEngine::UI::CanvasUpdate::BeforeRender);
    EXPECT_FALSE(sub->m_materialDirty);
    EXPECT_FALSE(QueuedForGraphics(sub)) << "it never queues itself";
}

TEST_F(SubMeshTest, ACanvasSubMeshUnderAMaskHoldsOneStencilCopyUntilDisabled)
{
    Material* green = Coloured(0, 255, 0, "Green");
    ZorvaEngine::UI::RawImage* maskImage = NewRawImage("mask", CanvasObject());
    maskImage->get_gameObject()->AddComponent<ZorvaEngine::UI::Mask>();
    RGX_TextBase* text = CanvasText(maskImage->get_gameObject());
    RGX_CanvasSubMesh* sub = RGX_CanvasSubMesh::AddSubTextObject(text, Reference(1, Font({'A'}, green), green));
    Material* drawn = sub->GetRendererMaterial();
    ASSERT_NE(nullptr, drawn);
    EXPECT_NE(green, drawn);
    EXPECT_EQ(drawn, sub->m_MaskMaterial);
    EXPECT_EQ(green, RGX_MaterialRegistry::BaseOfStencilCopy(drawn));
    ASSERT_EQ(1, RGX_MaterialRegistry::s_stencilCopies->Count());
    EXPECT_EQ(1, (*RGX_MaterialRegistry::s_stencilCopies)[0]->count) << "applied twice, held once";
    sub->set_enabled(false);
    EXPECT_EQ(nullptr, sub->m_MaskMaterial);
    EXPECT_EQ(0, RGX_MaterialRegistry::s_stencilCopies->Count()) << "the last holder let go";
}

TEST_F(SubMeshTest, TheCanvasSetUpDrawsAFallbackThroughItsSubMeshAndRetiresIt)
{
    // The text's font draws green; its fallback, holding the C, draws red through a sub-mesh object.
    Material* green = Coloured(0, 255, 0, "Green");
    Material* red = Coloured(255, 0, 0, "Red");
    RGX_FontAsset* own = Font({'A'}, green);
    RGX_FontAsset* fallback = Font({'C'}, red);
    own->set_fallbackFontAssets(Tarvik::New<Tarvik::List<RGX_FontAsset*>>());
    own->get_fallbackFontAssets()->Add(fallback);
    // The mask's graphic covers screen pixels 150 ... 250 and 100 ... 200 and is not shown.
    ZorvaEngine::UI::RawImage* maskImage = NewRawImage("mask", CanvasObject());
    maskImage->get_gameObject()->AddComponent<ZorvaEngine::UI::Mask>()->set_showMaskGraphic(false);
    RGX_TextBase* text = CanvasText(maskImage->get_gameObject());
    text->m_fontAsset = own;
    text->m_sharedMaterial = green;
    text->m_mesh = Made(Tarvik::New<ZorvaEngine::Mesh>());

    Tarvik::Array<RGX_CanvasSubMesh*>* subs = Keep(Tarvik::Array<RGX_CanvasSubMesh*>::New(0));
    ASSERT_EQ(2, text->PrepareCharactersForCanvas(texttest::ParseBufferOf(u"AC"), subs));
    ASSERT_EQ(2, text->get_textInfo()->materialCount);
    RGX_CanvasSubMesh* sub = (*subs)[1];
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(red, sub->get_sharedMaterial());
    // A quad across the mask's right edge: drawn inside, stencilled away outside.
    DrawQuad(text, 1, sub, 0, -25, 100, 25);
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kRed, At(pixels, 210, 150)));
    EXPECT_TRUE(SameColour(kRed, At(pixels, 249, 130)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 260, 150))) << "outside the mask";
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 195, 150))) << "left of the quad";
    EXPECT_EQ(50 * 50, CountColour(pixels, kRed));

    // Without the C the object is retired: its renderer draws nothing, and it stays for the next use.
    ASSERT_EQ(2, text->PrepareCharactersForCanvas(texttest::ParseBufferOf(u"AA"), subs));
    EXPECT_EQ(1, text->get_textInfo()->materialCount);
    pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 210, 150)));
    EXPECT_TRUE(Alive(sub));
    text->get_rectTransform()->set_pivot(Vector2(0.5f, 1.0f));
    ASSERT_EQ(2, text->PrepareCharactersForCanvas(texttest::ParseBufferOf(u"CA"), subs));
    EXPECT_EQ(sub, (*subs)[1]) << "reused, not made again";
    EXPECT_EQ(Vector2(0.5f, 1.0f), sub->get_rectTransform()->get_pivot()) << "the text's pivot";
    EXPECT_EQ(1, text->get_transform()->get_childCount());
    DrawQuad(text, 1, sub, 0, -25, 100, 25);
    pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kRed, At(pixels, 210, 150)));
}
} // namespace submeshtest
