// The material references of a layout, the asset registry that markup names assets through, and the callback
// sets of the event hub.

#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/assets/RGX_ColorGradient.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/core/RGX_CallbackSet.h"
#include "packages/text/materials/MaterialReference.h"
#include "packages/text/materials/RGX_AssetRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace Zorva::Text;

class MaterialReferenceTest : public texttest::TextAssetTest
{
protected:
    void SetUp() override
    {
        TextAssetTest::SetUp();
        RGX_AssetRegistry::s_instance = nullptr;
    }
    void TearDown() override
    {
        RGX_AssetRegistry::s_instance = nullptr;
        TextAssetTest::TearDown();
    }
    // A static asset with its own distance-field material.
    RGX_FontAsset* WithMaterial(const char* materialName)
    {
        RGX_FontAsset* asset = Static({'a'});
        asset->m_defaultMaterial = MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName);
        asset->m_defaultMaterial->set_name(Tarvik::String::New(materialName));
        asset->PrepareTables();
        return asset;
    }
    static Tarvik::Array<MaterialReference>* References(int32_t count)
    {
        return Tarvik::Array<MaterialReference>::New(count);
    }
    static MaterialReference::Lookup* NewLookup() { return Tarvik::New<MaterialReference::Lookup>(); }
};

TEST_F(MaterialReferenceTest, AMaterialAddedTwiceKeepsItsFirstRecord)
{
    RGX_FontAsset* first = WithMaterial("First");
    RGX_FontAsset* second = WithMaterial("Second");
    auto* references = References(4);
    auto* lookup = NewLookup();
    EXPECT_EQ(0, MaterialReference::AddMaterialReference(first->m_defaultMaterial, first, references, lookup));
    (*references)[0].referenceCount = 5;
    // Again, under another asset: the same index and the record as it was.
    EXPECT_EQ(0, MaterialReference::AddMaterialReference(first->m_defaultMaterial, second, references, lookup));
    EXPECT_EQ(first, (*references)[0].fontAsset);
    EXPECT_EQ(5, (*references)[0].referenceCount);
    EXPECT_TRUE((*references)[0].isDefaultMaterial);
    // Another asset's material next, then a material that is no asset's own.
    EXPECT_EQ(1, MaterialReference::AddMaterialReference(second->m_defaultMaterial, second, references, lookup));
    ZorvaEngine::Material* preset = MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName);
    EXPECT_EQ(2, MaterialReference::AddMaterialReference(preset, first, references, lookup));
    EXPECT_FALSE((*references)[2].isDefaultMaterial);
    EXPECT_EQ(3, lookup->Count());
    // Past the array's end: the index error, the lookup already holding the material.
    auto* full = References(1);
    auto* fullLookup = NewLookup();
    MaterialReference::AddMaterialReference(first->m_defaultMaterial, first, full, fullLookup);
    EXPECT_THROW(MaterialReference::AddMaterialReference(preset, first, full, fullLookup), Tarvik::ThrownException);
}

TEST_F(MaterialReferenceTest, ASpriteMaterialTakesTheFontAssetOfRecordZero)
{
    auto* sprites = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_SpriteAsset>());
    ZorvaEngine::Material* spriteMaterial = MaterialOf(RGX_SpriteAsset::kShaderName);
    // Into an empty array: record 0 holds no font asset yet.
    auto* empty = References(2);
    EXPECT_EQ(0, MaterialReference::AddMaterialReference(spriteMaterial, sprites, empty, NewLookup()));
    EXPECT_EQ(nullptr, (*empty)[0].fontAsset);
    EXPECT_EQ(sprites, (*empty)[0].spriteAsset);
    EXPECT_TRUE((*empty)[0].isDefaultMaterial);

    RGX_FontAsset* font = WithMaterial("Font");
    auto* references = References(2);
    auto* lookup = NewLookup();
    MaterialReference::AddMaterialReference(font->m_defaultMaterial, font, references, lookup);
    EXPECT_EQ(1, MaterialReference::AddMaterialReference(spriteMaterial, sprites, references, lookup));
    EXPECT_EQ(font, (*references)[1].fontAsset);
}

TEST_F(MaterialReferenceTest, ContainsStopsAtTheFirstRecordWithoutAFontAsset)
{
    RGX_FontAsset* font = WithMaterial("Font");
    RGX_FontAsset* other = WithMaterial("Other");
    auto* references = References(3);
    (*references)[1] = MaterialReference(1, font, nullptr, font->m_defaultMaterial, 0);
    EXPECT_FALSE(MaterialReference::Contains(references, font));
    (*references)[0] = MaterialReference(0, other, nullptr, other->m_defaultMaterial, 0);
    EXPECT_TRUE(MaterialReference::Contains(references, font));
    EXPECT_FALSE(MaterialReference::Contains(references, WithMaterial("Absent")));
    // The constructor: the asset's own material, no fallback, no users.
    const MaterialReference made(7, font, nullptr, font->m_defaultMaterial, 2.5f);
    EXPECT_EQ(7, made.index);
    EXPECT_TRUE(made.isDefaultMaterial);
    EXPECT_FALSE(made.isFallbackMaterial);
    EXPECT_EQ(nullptr, made.fallbackMaterial);
    EXPECT_EQ(2.5f, made.padding);
    EXPECT_FALSE(MaterialReference(0, font, nullptr, other->m_defaultMaterial, 0).isDefaultMaterial);
}

TEST_F(MaterialReferenceTest, TheRegistryKeepsTheFirstEntryOfAHash)
{
    // Two assets whose materials share a name (so a hash): both register, the first material stays.
    RGX_FontAsset* first = WithMaterial("Shared");
    RGX_FontAsset* second = WithMaterial("Shared");
    first->m_nameHash = 11;
    second->m_nameHash = 12;
    ASSERT_EQ(first->m_materialNameHash, second->m_materialNameHash);
    RGX_AssetRegistry::AddFontAsset(first);
    RGX_AssetRegistry::AddFontAsset(second);
    EXPECT_TRUE(RGX_AssetRegistry::ContainsFontAsset(first));
    EXPECT_TRUE(RGX_AssetRegistry::ContainsFontAsset(second));
    ZorvaEngine::Material* material = nullptr;
    EXPECT_TRUE(RGX_AssetRegistry::TryGetMaterial(first->m_materialNameHash, material));
    EXPECT_EQ(first->m_defaultMaterial, material);
    RGX_FontAsset* found = nullptr;
    EXPECT_TRUE(RGX_AssetRegistry::TryGetFontAsset(12, found));
    EXPECT_EQ(second, found);
    // A material named in markup under a present hash keeps the first too.
    RGX_AssetRegistry::AddFontMaterial(first->m_materialNameHash, second->m_defaultMaterial);
    EXPECT_TRUE(RGX_AssetRegistry::TryGetMaterial(first->m_materialNameHash, material));
    EXPECT_EQ(first->m_defaultMaterial, material);

    // Never added: false and the out value cleared.
    material = first->m_defaultMaterial;
    EXPECT_FALSE(RGX_AssetRegistry::TryGetMaterial(999, material));
    EXPECT_EQ(nullptr, material);
    found = first;
    EXPECT_FALSE(RGX_AssetRegistry::TryGetFontAsset(999, found));
    EXPECT_EQ(nullptr, found);

    // A sprite asset without a hash takes the one it is registered under; its material goes under it too.
    auto* sprites = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_SpriteAsset>());
    sprites->m_defaultMaterial = MaterialOf(RGX_SpriteAsset::kShaderName);
    RGX_AssetRegistry::AddSpriteAsset(77, sprites);
    EXPECT_EQ(77, sprites->m_nameHash);
    EXPECT_TRUE(RGX_AssetRegistry::ContainsSpriteAsset(sprites));
    EXPECT_TRUE(RGX_AssetRegistry::TryGetMaterial(77, material));
    EXPECT_EQ(sprites->m_defaultMaterial, material);
    auto* gradient = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_ColorGradient>());
    RGX_AssetRegistry::AddColorGradient(5, gradient);
    RGX_AssetRegistry::AddColorGradient(5, Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_ColorGradient>()));
    RGX_ColorGradient* foundGradient = nullptr;
    EXPECT_TRUE(RGX_AssetRegistry::TryGetColorGradient(5, foundGradient));
    EXPECT_EQ(gradient, foundGradient);
}

std::vector<int> s_callbackCalls;
void RecordOne(int32_t v)
{
    s_callbackCalls.push_back(v);
}
void RecordTen(int32_t v)
{
    s_callbackCalls.push_back(v * 10);
}
void RecordHundred(int32_t v)
{
    s_callbackCalls.push_back(v * 100);
}

TEST_F(MaterialReferenceTest, ACallbackSetRunsEachCallbackOnceInOrder)
{
    s_callbackCalls.clear();
    using Callback = Tarvik::Action<int32_t>;
    auto* set = Tarvik::New<RGX_CallbackSet>();
    Callback* first = Callback::Create(&RecordOne);
    set->Add(first);
    set->Add(Callback::Create(&RecordTen));
    // Again, and as another delegate of the same function: still one entry each.
    set->Add(first);
    set->Add(Callback::Create(&RecordOne));
    EXPECT_EQ(2, set->Count());
    set->Add(Callback::Create(&RecordHundred));
    set->Invoke<Callback>(2);
    EXPECT_EQ((std::vector<int>{2, 20, 200}), s_callbackCalls);
    // Removing one that is not there changes nothing; removing the first keeps the rest in order.
    auto* absent = Tarvik::New<RGX_CallbackSet>();
    absent->Remove(first);
    set->Remove(first);
    set->Remove(first);
    s_callbackCalls.clear();
    set->Invoke<Callback>(3);
    EXPECT_EQ((std::vector<int>{30, 300}), s_callbackCalls);
    // Added again it runs last.
    set->Add(first);
    s_callbackCalls.clear();
    set->Invoke<Callback>(1);
    EXPECT_EQ((std::vector<int>{10, 100, 1}), s_callbackCalls);
}
} // namespace
