/*
 * Fills and queries the array in which a text keeps one record per material. The two
 * AddMaterialReference overloads first ask the lookup for the material's instance id and return
 * the known index on a hit. On a miss they take the lookup's count as the new index and write the
 * record in place through Slot. Lookup and array therefore move together: record n belongs to the
 * material entered as number n, and both must be reset together.
 */
#include "packages/text/materials/MaterialReference.h"

#include "ScriptAPI/Core/Material.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
namespace
{
// Throws for a null font asset and for one without a default material, so a caller gets an id or
// an exception, never a placeholder.
int32_t DefaultMaterialId(RGX_FontAsset* fontAsset)
{
    if (fontAsset == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    ZorvaEngine::Material* own = fontAsset->m_defaultMaterial;
    if (own == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return own->GetInstanceID();
}

// Returns a reference into the array, so writes through it change the stored record. An index
// equal to the length is already out of range: an array of 4 accepts 0 to 3.
MaterialReference& Slot(Tarvik::Array<MaterialReference>* references, int32_t index)
{
    if (references == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    if (index < 0 || index >= references->Length())
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>();
    return (*references)[index];
}
} // namespace

MaterialReference::MaterialReference(int32_t index_, RGX_FontAsset* fontAsset_, RGX_SpriteAsset* spriteAsset_,
                                     ZorvaEngine::Material* material_, float padding_)
    : index(index_), fontAsset(fontAsset_), spriteAsset(spriteAsset_), material(material_), padding(padding_)
{
    if (material_ == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    isDefaultMaterial = material_->GetInstanceID() == DefaultMaterialId(fontAsset_);
}

bool MaterialReference::Contains(Tarvik::Array<MaterialReference>* materialReferences, RGX_FontAsset* fontAsset)
{
    if (materialReferences == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    if (fontAsset == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    const int32_t id = fontAsset->GetInstanceID();
    for (int32_t i = 0; i < materialReferences->Length(); ++i)
    {
        RGX_FontAsset* held = (*materialReferences)[i].fontAsset;
        // The search stops here instead of skipping the record, so live font assets must fill the
        // array from the front without gaps.
        if (!ZorvaEngine::Object::op_Implicit(held))
            return false;
        if (held->GetInstanceID() == id)
            return true;
    }
    return false;
}

int32_t MaterialReference::AddMaterialReference(ZorvaEngine::Material* material, RGX_FontAsset* fontAsset,
                                                Tarvik::Array<MaterialReference>* materialReferences, Lookup* lookup)
{
    if (material == nullptr || lookup == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    const int32_t id = material->GetInstanceID();
    int32_t index = 0;
    if (lookup->TryGetValue(id, index))
        return index;
    // Read before Add, because the count is the next free index: with two materials entered the
    // new one gets 2, and the count then becomes 3.
    index = lookup->Count();
    lookup->Add(id, index);
    MaterialReference& slot = Slot(materialReferences, index);
    slot.index = index;
    slot.fontAsset = fontAsset;
    slot.spriteAsset = nullptr;
    slot.material = material;
    slot.isDefaultMaterial = id == DefaultMaterialId(fontAsset);
    // Entering a material counts no characters; a hit above also leaves the count as it is.
    slot.referenceCount = 0;
    return index;
}

int32_t MaterialReference::AddMaterialReference(ZorvaEngine::Material* material, RGX_SpriteAsset* spriteAsset,
                                                Tarvik::Array<MaterialReference>* materialReferences, Lookup* lookup)
{
    if (material == nullptr || lookup == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    const int32_t id = material->GetInstanceID();
    int32_t index = 0;
    if (lookup->TryGetValue(id, index))
        return index;
    index = lookup->Count();
    lookup->Add(id, index);
    MaterialReference& slot = Slot(materialReferences, index);
    slot.index = index;
    // When the sprite's material is the first one entered, this slot is record 0 itself and keeps
    // the font asset it already held.
    slot.fontAsset = Slot(materialReferences, 0).fontAsset;
    slot.spriteAsset = spriteAsset;
    slot.material = material;
    // Set without comparing ids, unlike the font overload.
    slot.isDefaultMaterial = true;
    slot.referenceCount = 0;
    return index;
}
} // namespace Zorva::Text

using namespace Zorva::Text;

// Each string is paired with a member pointer by hand, so a renamed member needs its line here
// checked too. Of the static methods, Contains is entered and the AddMaterialReference overloads
// are not.
TARVIK_REGISTER(MaterialReference, kTextImage, "Zorva.Text", "MaterialReference")
{
    using M = MaterialReference;
    r.Field("index", &M::index);
    r.Field("fontAsset", &M::fontAsset);
    r.Field("spriteAsset", &M::spriteAsset);
    r.Field("material", &M::material);
    r.Field("isDefaultMaterial", &M::isDefaultMaterial);
    r.Field("isFallbackMaterial", &M::isFallbackMaterial);
    r.Field("fallbackMaterial", &M::fallbackMaterial);
    r.Field("padding", &M::padding);
    r.Field("referenceCount", &M::referenceCount);
    r.Method("Contains", &M::Contains);
}
