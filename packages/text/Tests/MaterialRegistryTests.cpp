// The shared stencil and fallback copies of text materials: sharing and counting, the properties each copy
// takes, and the clean-up that the render events run.

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/materials/RGX_MaterialRegistry.h"

#include <gtest/gtest.h>

// Named, so that its using-declarations stay out of the global scope of a batched unit.
namespace materialregistrytest
{
using namespace Zorva::Text;
using ZorvaEngine::Material;

// Every test starts from an emptied registry. Whatever copies the registry still lists at the end
// are handed to Kept, so that tests may leave copies unreleased.
class MaterialRegistryTest : public texttest::TextAssetTest
{
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the registry is only touched while the
        // base's set-up stands.
        TextAssetTest::SetUp();
        // The registry's class state outlives a test: each one starts with empty lists, subscribed again.
        RGX_MaterialRegistry::InitializeClass();
    }
    void TearDown() override
    {
        // Copies the registry still holds go before the device does.
        if (RGX_MaterialRegistry::s_stencilCopies != nullptr)
            for (RGX_StencilCopyEntry* entry : *RGX_MaterialRegistry::s_stencilCopies)
                Kept(entry->stencilMaterial);
        // The fallback copies sit in a keyed table, so each copy is reached through the pair's
        // value. Both tables are checked for null before they are walked.
        if (RGX_MaterialRegistry::s_atlasCopies != nullptr)
            for (auto& entry : *RGX_MaterialRegistry::s_atlasCopies)
                Kept(entry.value->fallbackMaterial);
        TextAssetTest::TearDown();
    }
    // Each call must give a new material: the tests use two results as separate source and target,
    // or as separate bases.
    Material* DistanceField() { return MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName); }
    static bool HasKeyword(Material* material, const char* keyword)
    {
        // A null keyword array counts as having no keywords. The text is compared as UTF-8, not by
        // string object.
        Tarvik::Array<Tarvik::String*>* keywords = material->get_shaderKeywords();
        for (int32_t i = 0; keywords != nullptr && i < keywords->Length(); ++i)
            if ((*keywords)[i]->ToUtf8() == keyword)
                return true;
        return false;
    }
    // A destroyed object's pointer does not become null, so comparing it with nullptr would not
    // show the destruction. The engine's own conversion to bool does.
    static bool Alive(Material* material) { return ZorvaEngine::Object::op_Implicit(material); }
    static float Float(Material* material, const char* name) { return material->GetFloat(Tarvik::String::New(name)); }
    // The tests compare atlases by pointer, so the size and contents of this one don't matter.
    ZorvaEngine::Texture2D* NewAtlas()
    {
        return Kept(Tarvik::New<ZorvaEngine::Texture2D>(4, 4, ZorvaEngine::TextureFormat(1), false));
    }
};

// Two acquires with base and id 3 share one copy with a count of 2. The first release leaves 1 and
// the copy alive, the second reaches 0 and destroys it.
TEST_F(MaterialRegistryTest, StencilCopiesAreSharedByBaseAndIdAndDestroyedByTheLastRelease)
{
    Material* base = DistanceField();
    // Set before the first acquire, so that the copy can be seen to take over the base's keywords
    // as well as its properties.
    base->EnableKeyword(Tarvik::String::New("ZORVA_TEXT_GLOW"));
    Material* copy = RGX_MaterialRegistry::AcquireStencilCopy(base, 3);
    ASSERT_NE(base, copy);
    EXPECT_EQ(copy, RGX_MaterialRegistry::AcquireStencilCopy(base, 3));
    EXPECT_EQ(3.0f, Float(copy, "_Stencil"));
    EXPECT_EQ(4.0f, Float(copy, "_StencilComp"));
    EXPECT_EQ(ZorvaEngine::HideFlags::HideAndDontSave, copy->get_hideFlags());
    EXPECT_TRUE(HasKeyword(copy, "ZORVA_TEXT_GLOW"));
    EXPECT_EQ(base, RGX_MaterialRegistry::BaseOfStencilCopy(copy));
    // Another id is another copy.
    Material* other = RGX_MaterialRegistry::AcquireStencilCopy(base, 1);
    EXPECT_NE(copy, other);
    RGX_MaterialRegistry::ReleaseStencilCopy(copy);
    EXPECT_TRUE(Alive(copy));
    RGX_MaterialRegistry::ReleaseStencilCopy(copy);
    EXPECT_FALSE(Alive(copy));
    // The entry left is the copy for id 1, which was never released; the one for id 3 went with
    // its last release.
    EXPECT_EQ(1, RGX_MaterialRegistry::s_stencilCopies->Count());
    // Releasing what is not registered does nothing.
    RGX_MaterialRegistry::ReleaseStencilCopy(base);
    EXPECT_TRUE(Alive(base));
    // The lookup knows copies only. A base material gives null, even while a copy made from it is
    // still registered.
    EXPECT_EQ(nullptr, RGX_MaterialRegistry::BaseOfStencilCopy(base));
}

TEST_F(MaterialRegistryTest, StencilPropertiesCompareAlwaysOnlyForIdZero)
{
    Material* material = DistanceField();
    // The properties are written into the material passed in, and that same material is returned;
    // no copy is made.
    EXPECT_EQ(material, RGX_MaterialRegistry::WriteStencilProperties(material, 0));
    EXPECT_EQ(0.0f, Float(material, "_Stencil"));
    EXPECT_EQ(8.0f, Float(material, "_StencilComp"));
    // The same material is written a second time, so the values for id 0 must be replaced: the id
    // goes from 0 to 6 and the comparison from 8 to 4.
    RGX_MaterialRegistry::WriteStencilProperties(material, 6);
    EXPECT_EQ(6.0f, Float(material, "_Stencil"));
    EXPECT_EQ(4.0f, Float(material, "_StencilComp"));
}

TEST_F(MaterialRegistryTest, DestroyingAllStencilCopiesDestroysEachOne)
{
    Material* base = DistanceField();
    // The first and third share id 1 but not the base, the first two share the base but not the
    // id. Neither alone makes a match, hence three entries.
    Material* copies[3] = {RGX_MaterialRegistry::AcquireStencilCopy(base, 1),
                           RGX_MaterialRegistry::AcquireStencilCopy(base, 3),
                           RGX_MaterialRegistry::AcquireStencilCopy(DistanceField(), 1)};
    ASSERT_EQ(3, RGX_MaterialRegistry::s_stencilCopies->Count());
    // None of the three has been released, so this destroys copies that are still in use. The list
    // itself stays and can be filled again, as below.
    RGX_MaterialRegistry::DestroyAllStencilCopies();
    EXPECT_EQ(0, RGX_MaterialRegistry::s_stencilCopies->Count());
    for (Material* copy : copies)
        EXPECT_FALSE(Alive(copy));
    EXPECT_TRUE(Alive(base));
    // Registered by hand, counted, unregistered without being destroyed.
    Material* own = DistanceField();
    RGX_MaterialRegistry::RegisterStencilCopy(base, own, 2);
    // The same base, material and id again raise the count of the existing entry to 2 instead of
    // adding a second one.
    RGX_MaterialRegistry::RegisterStencilCopy(base, own, 2);
    EXPECT_EQ(2, (*RGX_MaterialRegistry::s_stencilCopies)[0]->count);
    // The entry is found by its base rather than by the copy, and one use is taken off: 2 becomes
    // 1, so nothing is destroyed.
    RGX_MaterialRegistry::ReleaseByBaseMaterial(base);
    EXPECT_EQ(1, (*RGX_MaterialRegistry::s_stencilCopies)[0]->count);
    // Removes the entry although its count is still 1. The material then belongs to the caller
    // again.
    RGX_MaterialRegistry::UnregisterStencilCopy(own);
    EXPECT_EQ(0, RGX_MaterialRegistry::s_stencilCopies->Count());
    EXPECT_TRUE(Alive(own));
}

TEST_F(MaterialRegistryTest, AFallbackCopyDrawsFromTheTargetAtlasWithTheSourceLook)
{
    Material* source = DistanceField();
    Material* target = DistanceField();
    ZorvaEngine::Texture2D* atlas = NewAtlas();
    target->SetTexture(RGX_ShaderProps::PropAtlas, atlas);
    // These five values describe the atlas and its glyphs, so a fallback has to take them from the
    // target along with the texture.
    const std::pair<const char*, float> targetValues[] = {
        {"_Spread", 7}, {"_AtlasWidth", 256}, {"_AtlasHeight", 128}, {"_WeightRegular", 0.1f}, {"_WeightBold", 0.6f}};
    for (const auto& [name, value] : targetValues)
        target->SetFloat(Tarvik::String::New(name), value);
    // The outline is part of the look. With 0.3 on the source and 0 on the target, the value in
    // the copy tells which of the two it came from.
    source->SetFloat(Tarvik::String::New("_OutlineWidth"), 0.3f);
    target->SetFloat(Tarvik::String::New("_OutlineWidth"), 0.0f);

    Material* fallback = RGX_MaterialRegistry::AcquireAtlasCopy(source, target);
    ASSERT_NE(source, fallback);
    ASSERT_NE(target, fallback);
    EXPECT_EQ(atlas, fallback->GetTexture(RGX_ShaderProps::PropAtlas));
    // Exact float comparison is fine here, as the values are copied and not computed.
    for (const auto& [name, value] : targetValues)
        EXPECT_EQ(value, Float(fallback, name)) << name;
    EXPECT_EQ(0.3f, Float(fallback, "_OutlineWidth"));
    EXPECT_EQ(ZorvaEngine::HideFlags::HideAndDontSave, fallback->get_hideFlags());
    // One copy per source and atlas.
    EXPECT_EQ(fallback, RGX_MaterialRegistry::AcquireAtlasCopy(source, target));

    // A preset applied keeps the destination's atlas and its five values.
    Material* destination = DistanceField();
    destination->SetTexture(RGX_ShaderProps::PropAtlas, atlas);
    destination->SetFloat(Tarvik::String::New("_Spread"), 9);
    // The source was never given this atlas, so finding it on the destination afterwards shows
    // that it was kept. The outline of 0.3 shows that the rest was taken over.
    RGX_MaterialRegistry::ApplyPresetKeepingAtlas(source, destination);
    EXPECT_EQ(atlas, destination->GetTexture(RGX_ShaderProps::PropAtlas));
    EXPECT_EQ(9.0f, Float(destination, "_Spread"));
    EXPECT_EQ(0.3f, Float(destination, "_OutlineWidth"));
}

// Only Retain and Release count; Acquire does not. Here the count goes 1, 0, 1 before the first
// event, which therefore keeps the copy, and the one release after it brings 0 again although
// Acquire was called twice.
TEST_F(MaterialRegistryTest, AFallbackTakenAgainBeforeTheRenderEventSurvivesTheCleanUp)
{
    Material* source = DistanceField();
    Material* target = DistanceField();
    target->SetTexture(RGX_ShaderProps::PropAtlas, NewAtlas());
    Material* fallback = RGX_MaterialRegistry::AcquireAtlasCopy(source, target);
    RGX_MaterialRegistry::RetainAtlasCopy(fallback);
    RGX_MaterialRegistry::ReleaseAtlasCopy(fallback);
    // Taken again before the canvases render: kept.
    RGX_MaterialRegistry::RetainAtlasCopy(fallback);
    ZorvaEngine::Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(Alive(fallback));
    EXPECT_EQ(fallback, RGX_MaterialRegistry::AcquireAtlasCopy(source, target));
    // Released for good: the next render event destroys it, and a new copy is made after.
    RGX_MaterialRegistry::ReleaseAtlasCopy(fallback);
    // Reaching 0 only marks the copy for clean-up; it stays usable until a render event runs.
    EXPECT_TRUE(Alive(fallback));
    // The clean-up also hangs on the camera event, for scenes without a canvas pass, and does not
    // need the camera, so null will do.
    ZorvaEngine::Camera::FireOnPreRender(nullptr);
    EXPECT_FALSE(Alive(fallback));
    // Both tables must drop the entry together. A copy left in the first would be handed out,
    // destroyed, by the next acquire.
    EXPECT_EQ(0, RGX_MaterialRegistry::s_atlasCopies->Count());
    EXPECT_EQ(0, RGX_MaterialRegistry::s_atlasCopyKeyById->Count());
    Material* again = RGX_MaterialRegistry::AcquireAtlasCopy(source, target);
    EXPECT_NE(fallback, again);
    // A material that is no fallback copy: released without effect.
    RGX_MaterialRegistry::ReleaseAtlasCopy(source);
    ZorvaEngine::Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(Alive(source));
    // This copy was never retained, so its count is 0 as well, yet it survives: a release puts a
    // copy up for clean-up, not the count alone.
    EXPECT_TRUE(Alive(again));
}
} // namespace materialregistrytest
