// The stencil id of canvas text from the masks above it, the canvas that bounds the walk, and the material
// modifiers a text's material passes through, on UI objects under an overlay canvas.

#include "Modules/UI/Canvas.h"
#include "packages/text/materials/RGX_MaterialRegistry.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Zorva::Text::RGX_MaterialRegistry;
using ZorvaEngine::UI::Mask;

class StencilIdTest : public GraphicTest
{
protected:
    void SetUp() override
    {
        GraphicTest::SetUp();
        RGX_MaterialRegistry::InitializeClass();
    }
    Mask* MaskUnder(ZorvaEngine::GameObject* parent)
    {
        return NewRawImage("mask", parent)->get_gameObject()->AddComponent<Mask>();
    }
};

TEST_F(StencilIdTest, EachActiveMaskAboveAddsABitUpTo255)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    EXPECT_EQ(0, RGX_MaterialRegistry::ComputeStencilId(canvas)) << "the sort-bounding canvas itself";
    EXPECT_EQ(canvas->get_transform(), RGX_MaterialRegistry::FindSortingBoundaryCanvas(canvas->get_transform()));
    ZorvaEngine::GameObject* parent = canvas;
    std::vector<Mask*> masks;
    for (int32_t i = 0; i < 9; ++i)
    {
        masks.push_back(MaskUnder(parent));
        parent = masks.back()->get_gameObject();
    }
    ZorvaEngine::GameObject* underThree = UIObject("text", masks[2]->get_gameObject());
    EXPECT_EQ(7, RGX_MaterialRegistry::ComputeStencilId(underThree));
    EXPECT_EQ(255, RGX_MaterialRegistry::ComputeStencilId(UIObject("deep", masks[8]->get_gameObject())));
    // A disabled mask is not counted.
    masks[1]->set_enabled(false);
    EXPECT_EQ(3, RGX_MaterialRegistry::ComputeStencilId(underThree));
    // A nested canvas that sorts by itself bounds the walk.
    ZorvaEngine::GameObject* nested = UIObject("nested", masks[2]->get_gameObject());
    AddComponent<UI::Canvas>(*Native(nested)).SetOverrideSorting(true);
    ZorvaEngine::GameObject* inNested = UIObject("in nested", MaskUnder(nested)->get_gameObject());
    EXPECT_EQ(nested->get_transform(), RGX_MaterialRegistry::FindSortingBoundaryCanvas(inNested->get_transform()));
    EXPECT_EQ(1, RGX_MaterialRegistry::ComputeStencilId(inNested));
}

TEST_F(StencilIdTest, MaterialModifiersOfTheGraphicRunInOrder)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    Mask* mask = MaskUnder(canvas);
    ZorvaEngine::UI::RawImage* text = NewRawImage("text", mask->get_gameObject());
    ZorvaEngine::Material* base = ZorvaEngine::UI::Graphic::s_DefaultUI;
    EXPECT_EQ(nullptr, RGX_MaterialRegistry::ApplyMaterialModifiers(text, nullptr));
    // The maskable graphic itself is the modifier: a copy testing the mask's bit.
    ZorvaEngine::Material* modified = RGX_MaterialRegistry::ApplyMaterialModifiers(text, base);
    ASSERT_NE(nullptr, modified);
    EXPECT_NE(base, modified);
    EXPECT_EQ(1.0f, modified->GetFloat(Tarvik::String::New("_Stencil")));
    EXPECT_EQ(3.0f, modified->GetFloat(Tarvik::String::New("_StencilComp")));
    // Outside any mask nothing changes.
    ZorvaEngine::UI::RawImage* plain = NewRawImage("plain", canvas);
    EXPECT_EQ(base, RGX_MaterialRegistry::ApplyMaterialModifiers(plain, base));
}
} // namespace
