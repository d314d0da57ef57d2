// What the canvas text adds to the shared operations: dirty marking against the canvas update registry,
// cross-fades forwarded to its sub-mesh objects, the rectangle-mask vector, stencil materials, the buffer-0
// clear, the material it falls back to when a mask is switched off, layout inputs, and an inert text without a
// font asset, Awake taking sub-mesh objects already under the text, and a rebuild that raised queued again by the
// next change.

#include "packages/text/Tests/CanvasTextTestSupport.h"
#include "packages/text/Tests/RaisingTextListener.h"

namespace canvastexttest
{
TEST_F(CanvasTextTest, DirtyMarksDuringTheRegistrysGraphicRebuildChangeNeitherFlagNorQueue)
{
    RGX_CanvasText* text = NewText("AB");
    Rebuild();
    ASSERT_FALSE(QueuedForGraphics(text));
    ASSERT_FALSE(text->m_verticesAlreadyDirty);

    Registry()->m_PerformingGraphicUpdate = true;
    text->SetVerticesDirty();
    text->SetMaterialDirty();
    EXPECT_FALSE(text->m_verticesAlreadyDirty);
    EXPECT_FALSE(text->m_isMaterialDirty);
    EXPECT_FALSE(QueuedForGraphics(text));
    Registry()->m_PerformingGraphicUpdate = false;

    text->SetVerticesDirty();
    EXPECT_TRUE(text->m_verticesAlreadyDirty);
    EXPECT_TRUE(QueuedForGraphics(text));
    text->SetMaterialDirty();
    EXPECT_TRUE(text->m_isMaterialDirty);
}

TEST_F(CanvasTextTest, ARebuildThatRaisedIsQueuedAgainByTheNextChange)
{
    RGX_CanvasText* text = NewText("AB");
    Rebuild();
    {
        texttest::RaisingTextListener failing(1);
        text->set_text(Tarvik::String::New("ABC"));
        Rebuild();
        EXPECT_EQ(1, m_Log->Count("text listener failed")) << "the registry reports the exception";
        EXPECT_FALSE(text->m_verticesAlreadyDirty);
        EXPECT_FALSE(text->m_layoutAlreadyDirty);

        text->set_text(Tarvik::String::New("ABCDE"));
        EXPECT_TRUE(QueuedForGraphics(text));
        Rebuild();
    }
    EXPECT_EQ(5, text->get_textInfo()->characterCount);
    EXPECT_EQ(20, (*text->get_textInfo()->meshInfo)[0].usedVertexCount);
}

TEST_F(CanvasTextTest, CrossFadesReachTheSubMeshObjectsOfFurtherMaterialsOnly)
{
    // The # comes from a fallback with a material of its own, drawn by a sub-mesh object.
    RGX_FontAsset* fallback = Font(u"#", Coloured("Fallback"));
    m_font->set_fallbackFontAssets(Tarvik::New<Tarvik::List<RGX_FontAsset*>>());
    m_font->get_fallbackFontAssets()->Add(fallback);
    RGX_CanvasText* text = NewText("A#");
    Rebuild();
    ASSERT_EQ(2, text->get_textInfo()->materialCount);
    RGX_CanvasSubMesh* sub = (*text->m_subTextObjects)[1];
    ASSERT_NE(nullptr, sub);

    // With the # gone the object stays but the text has one material: nothing is faded.
    const ZorvaEngine::Color red(1, 0, 0, 1);
    ZorvaEngine::CanvasRenderer* renderer = sub->get_canvasRenderer();
    text->set_text(Tarvik::String::New("AA"));
    Rebuild();
    ASSERT_EQ(1, text->get_textInfo()->materialCount);
    ASSERT_EQ(ZorvaEngine::Color(1, 1, 1, 1), renderer->GetColor());
    text->FadeColor(red, 0.5f, true, true);
    Frame(0.1);
    Frame(1.0);
    EXPECT_EQ(ZorvaEngine::Color(1, 1, 1, 1), renderer->GetColor());

    text->set_text(Tarvik::String::New("A#"));
    Rebuild();
    ASSERT_EQ(2, text->get_textInfo()->materialCount);
    text->FadeColor(red, 0.5f, true, true);
    Frame(0.1);
    Frame(1.0);
    EXPECT_EQ(red, renderer->GetColor()) << "faded on the sub-mesh object";
    EXPECT_EQ(ZorvaEngine::Color(1, 1, 1, 1), text->get_canvasRenderer()->GetColor()) << "not on the text's own";
}

TEST_F(CanvasTextTest, RefreshMaskTakesSoftnessFromMarginsAndSizeOnlyFromPositiveOnes)
{
    struct Case
    {
        ZorvaEngine::Vector4 margin; // left, top, right, bottom
        float softness;
        ZorvaEngine::Vector4 clip; // centre x, centre y, half width, half height
    };
    // The rect is 200 x 40 with its pivot in the middle at the canvas centre.
    const Case cases[] = {
        {{0, 0, 0, 0}, 3, {0, 0, 100, 20}},
        {{10, 4, 30, 6}, 3, {-10, 1, 83, 18}},
        {{10, 4, 30, 6}, 8, {-10, 1, 88, 19}},
        // Negative margins: no softness (raised to 0) and no growth of the rectangle.
        {{-10, -4, 30, 6}, 3, {-15, 3, 85, 17}},
        {{-10, -4, -30, -6}, 3, {0, 0, 100, 20}},
    };
    RGX_CanvasText* text = NewText("AB");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.margin.x << " " << c.margin.y << " " << c.margin.z << " " << c.margin.w);
        text->m_margin = c.margin;
        text->m_sharedMaterial->SetFloat(RGX_ShaderProps::PropClipSoftnessX, c.softness);
        text->m_sharedMaterial->SetFloat(RGX_ShaderProps::PropClipSoftnessY, c.softness);
        text->RefreshMask();
        const ZorvaEngine::Vector4 clip = text->m_sharedMaterial->GetVector(RGX_ShaderProps::PropClipRect);
        EXPECT_FLOAT_EQ(c.clip.x, clip.x);
        EXPECT_FLOAT_EQ(c.clip.y, clip.y);
        EXPECT_FLOAT_EQ(c.clip.z, clip.z);
        EXPECT_FLOAT_EQ(c.clip.w, clip.w);
    }
}

TEST_F(CanvasTextTest, AStencilDepthOfZeroKeepsTheMaterialAndThePreviousMaskMaterial)
{
    RGX_CanvasText* text = NewText("AB");
    Material* material = text->m_sharedMaterial;
    Material* previous = Coloured("Previous");
    text->m_MaskMaterial = previous;
    text->m_StencilDirty = false;
    text->m_stencilID = 0;
    EXPECT_EQ(material, text->StencilledMaterial(material));
    EXPECT_EQ(previous, text->m_MaskMaterial);
    text->m_MaskMaterial = nullptr;

    // Under a mask the depth is found again and the one stencil copy is kept, not taken twice.
    ZorvaEngine::UI::RawImage* maskImage = NewRawImage("mask", Canvas());
    maskImage->get_gameObject()->AddComponent<ZorvaEngine::UI::Mask>();
    RGX_CanvasText* masked = NewText("AB", maskImage->get_gameObject());
    masked->m_StencilDirty = true;
    Material* copy = masked->StencilledMaterial(material);
    EXPECT_EQ(1, masked->m_stencilID);
    EXPECT_NE(material, copy);
    EXPECT_EQ(copy, masked->m_MaskMaterial);
    EXPECT_EQ(material, RGX_MaterialRegistry::BaseOfStencilCopy(copy));
    EXPECT_EQ(copy, masked->StencilledMaterial(material));
    masked->set_enabled(false);
    EXPECT_EQ(nullptr, masked->m_MaskMaterial) << "released on disable";
}

TEST_F(CanvasTextTest, ClearGeometryWithAFlagSizesBufferZeroForOneCharacterOrNone)
{
    RGX_CanvasText* text = NewText("ABCD");
    Rebuild();
    RGX_MeshInfo& buffer = (*text->get_textInfo()->meshInfo)[0];
    ASSERT_GE(buffer.positions->Length(), 16);
    text->ClearGeometry(true);
    EXPECT_EQ(4, buffer.positions->Length());
    text->ClearGeometry(false);
    EXPECT_EQ(0, buffer.positions->Length());
    EXPECT_EQ(0, buffer.indices->Length());
}

TEST_F(CanvasTextTest, SwitchingTheMaskOffGivesTheRendererAMaterialAndDestroysTheInstance)
{
    // What the renderer draws with once the instance made for the mask goes: the stencil copy under a mask,
    // else the base material, else (the base material adopted and cleared) the font asset's material.
    enum class Source
    {
        Stencil,
        Base,
        FontAsset,
        None,
    };
    for (Source source : {Source::Stencil, Source::Base, Source::FontAsset, Source::None})
    {
        SCOPED_TRACE(int(source));
        RGX_CanvasText* text = NewText("AB");
        Rebuild();
        Material* stencil = Coloured("Stencil copy");
        Material* base = Coloured("Base");
        text->EnableMask();
        Material* instance = text->m_fontMaterial;
        ASSERT_NE(nullptr, instance);
        ASSERT_EQ(instance, text->m_sharedMaterial);
        ASSERT_TRUE(text->m_maskingEnabled);
        text->m_stencilID = source == Source::Stencil ? 1 : 0;
        text->m_MaskMaterial = source == Source::Stencil ? stencil : nullptr;
        text->m_baseMaterial = source == Source::Base ? base : nullptr;
        Material* fontMaterial = m_font->m_defaultMaterial;
        if (source == Source::None)
            m_font->m_defaultMaterial = nullptr;

        text->DisableMask();
        Material* expected = source == Source::Stencil     ? stencil
                             : source == Source::Base      ? base
                             : source == Source::FontAsset ? fontMaterial
                                                           : nullptr;
        EXPECT_EQ(expected, text->m_sharedMaterial);
        EXPECT_EQ(expected, text->get_canvasRenderer()->GetMaterial(0));
        EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(instance)) << "the instance is destroyed";
        EXPECT_EQ(nullptr, text->m_fontMaterial);
        EXPECT_FALSE(text->m_maskingEnabled);
        m_font->m_defaultMaterial = fontMaterial;
        text->m_MaskMaterial = nullptr;
        text->set_enabled(false);
    }
}

TEST_F(CanvasTextTest, LayoutGroupsReadThePreferredSizesTheBaseMeasures)
{
    RGX_CanvasText* text = NewText("ABC");
    ZorvaEngine::UI::ILayoutElement* element = text;
    element->CalculateLayoutInputHorizontal();
    element->CalculateLayoutInputVertical();
    // Three advances of 20; one line of ascender 20 and descender 4 (the measuring rounds up to hundredths).
    EXPECT_NEAR(60.0f, element->get_preferredWidth(), 0.011f);
    EXPECT_NEAR(24.0f, element->get_preferredHeight(), 0.011f);
    EXPECT_FALSE(text->m_isCalculateSizeRequired);
    EXPECT_TRUE(text->m_isLayoutDirty);
}

TEST_F(CanvasTextTest, WithoutAFontAssetAwakeWarnsAndTheTextStaysInert)
{
    m_settings->defaultFontAsset = nullptr;
    RGX_CanvasText* text = NewText("AB");
    EXPECT_EQ(1, m_Log->Count(RGX_CanvasText::kNoFontAssetOnAwake));
    EXPECT_FALSE(text->m_isAwake);
    text->PerFrameCheck();
    const std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_EQ(0, text->get_textInfo()->characterCount);
    EXPECT_EQ(0, Count(pixels, kWhite)) << "nothing drawn";
    EXPECT_FALSE(RGX_RebuildManager::get_instance()->m_internalUpdateQueue.ids != nullptr &&
                 RGX_RebuildManager::get_instance()->m_internalUpdateQueue.ids->ContainsKey(text->GetInstanceID()))
        << "never registered for the per-frame check";
}

TEST_F(CanvasTextTest, AwakeTakesEverySubMeshObjectAlreadyUnderTheTextSoTheSetUpReusesThem)
{
    // Nine objects left under the text (a copied text, say): more than the first table's seven free entries.
    ZorvaEngine::GameObject* go = UIObject("text", Canvas(), Vector2(200, 40));
    std::vector<RGX_CanvasSubMesh*> left;
    for (int32_t i = 0; i < 9; ++i)
    {
        ZorvaEngine::GameObject* child = UIObject("sub mesh", go);
        AddComponent<UI::CanvasRenderer>(*Native(child));
        left.push_back(child->AddComponent<RGX_CanvasSubMesh>());
    }
    auto* text = Keep(go->AddComponent<RGX_CanvasText>());
    ASSERT_TRUE(text->m_isAwake);
    ASSERT_EQ(16, text->m_subTextObjects->Length()) << "grown by the set-up's block rule";
    EXPECT_EQ(nullptr, (*text->m_subTextObjects)[0]);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(left[size_t(i)], (*text->m_subTextObjects)[i + 1]) << i;

    // A fallback's material takes the first object over instead of making a tenth.
    RGX_FontAsset* fallback = Font(u"#", Coloured("Fallback"));
    m_font->set_fallbackFontAssets(Tarvik::New<Tarvik::List<RGX_FontAsset*>>());
    m_font->get_fallbackFontAssets()->Add(fallback);
    text->set_text(Tarvik::String::New("A#"));
    Rebuild();
    ASSERT_EQ(2, text->get_textInfo()->materialCount);
    EXPECT_EQ(left[0], (*text->m_subTextObjects)[1]);
    EXPECT_EQ(fallback->m_defaultMaterial, left[0]->get_sharedMaterial());
    EXPECT_EQ(9, text->get_transform()->get_childCount());
}
TEST_F(CanvasTextTest, ColourAndOutlineSettersWriteAnInstanceAndLeaveTheFontAssetsMaterial)
{
    RGX_CanvasText* text = NewText("AB");
    Rebuild();
    Material* fontMaterial = m_font->m_defaultMaterial;
    ASSERT_EQ(fontMaterial, text->m_sharedMaterial);
    const ZorvaEngine::Color before = fontMaterial->GetColor(RGX_ShaderProps::PropFaceColor);

    text->set_faceColor(ZorvaEngine::Color32(255, 0, 0, 255));
    // A text leaves its instance material to the asset clean-up: the test lets it go.
    Material* instance = Made(text->m_fontMaterial);
    ASSERT_NE(nullptr, instance);
    EXPECT_NE(fontMaterial, instance);
    EXPECT_EQ(instance, text->m_sharedMaterial);
    EXPECT_EQ(ZorvaEngine::Color(1, 0, 0, 1), instance->GetColor(RGX_ShaderProps::PropFaceColor));
    EXPECT_EQ(before, fontMaterial->GetColor(RGX_ShaderProps::PropFaceColor));

    text->set_outlineColor(ZorvaEngine::Color32(0, 0, 255, 255));
    EXPECT_EQ(instance, text->m_fontMaterial) << "the same instance";
    EXPECT_EQ(ZorvaEngine::Color(0, 0, 1, 1), instance->GetColor(RGX_ShaderProps::PropOutlineColor));

    // The width is clamped to 0..1; the canvas renderer draws with the instance.
    for (const auto& [given, stored] : {std::pair{0.25f, 0.25f}, std::pair{3.0f, 1.0f}, std::pair{-2.0f, 0.0f}})
    {
        text->set_outlineWidth(given);
        EXPECT_FLOAT_EQ(stored, instance->GetFloat(RGX_ShaderProps::PropOutlineWidth)) << given;
    }
    text->m_sharedMaterial = fontMaterial;
    text->set_outlineWidth(0.5f);
    EXPECT_EQ(instance, text->m_sharedMaterial) << "back on the instance";
    EXPECT_EQ(instance, text->get_canvasRenderer()->GetMaterial(0));
}
} // namespace canvastexttest
