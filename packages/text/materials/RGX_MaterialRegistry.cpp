/*
 * Shares material copies between texts and counts their users, in two separate stores. Stencil
 * copies are kept in a list by base material and stencil id, and are destroyed as soon as their
 * last use is released. Atlas copies are kept in a dictionary by source material and atlas
 * texture; when their count runs out they are queued and destroyed at a later render event, so a
 * new reference can still save them. Ready has to run before a method touches the containers,
 * because InitializeClass creates them and subscribes to the events. The remaining methods work on
 * a material directly and store nothing.
 */
#include "packages/text/materials/RGX_MaterialRegistry.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/ui/Core/ListPool.h"
#include "packages/ui/Core/MaskableGraphic.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

namespace Zorva::Text
{
using ZorvaEngine::Material;

// Searched from the front by every stencil method, so the order of entry decides which of several
// matches is taken.
Tarvik::List<RGX_StencilCopyEntry*>* RGX_MaterialRegistry::s_stencilCopies = nullptr;
// The key holds the source material's instance id in its upper 32 bits and the atlas texture's in
// its lower 32.
Tarvik::Dictionary<uint64_t, RGX_AtlasCopyEntry*>* RGX_MaterialRegistry::s_atlasCopies = nullptr;
// Leads from a copy's own instance id back to its key in s_atlasCopies. The two dictionaries gain
// and lose entries together; an id missing here makes its copy unknown to RetainAtlasCopy and
// DropAtlasCopy.
Tarvik::Dictionary<int32_t, uint64_t>* RGX_MaterialRegistry::s_atlasCopyKeyById = nullptr;
// Candidates only: an entry may be listed twice or be in use again by the time CleanUpAtlasCopies
// looks at it.
Tarvik::List<RGX_AtlasCopyEntry*>* RGX_MaterialRegistry::s_atlasCopyCleanup = nullptr;
// Set by ReleaseAtlasCopy alone. DropAtlasCopy queues an entry without asking for a clean-up.
bool RGX_MaterialRegistry::s_atlasCleanupPending = false;

namespace
{
// The class's initialiser makes the containers and subscribes to the render events; C++ callers reach it here.
void Ready()
{
    Tarvik::EnsureClassInitialized<RGX_MaterialRegistry>();
}

Tarvik::String* Text(const std::string& utf8)
{
    return Tarvik::String::New(utf8);
}

// Gives an empty string for a null or dead object, so that a log message can be built without a
// check at each call.
std::string NameOf(ZorvaEngine::Object* object)
{
    Tarvik::String* name = ZorvaEngine::Object::op_Implicit(object) ? object->get_name() : nullptr;
    return name != nullptr ? name->ToUtf8() : std::string();
}

int32_t IdOf(ZorvaEngine::Object* object)
{
    if (object == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return object->GetInstanceID();
}

void CopyKeywords(Material* from, Material* to)
{
    to->set_shaderKeywords(from->get_shaderKeywords());
}

// Compares with the engine's equality and not by instance id, so a null argument is accepted here,
// whereas IdOf throws on one. Returns -1 when nothing matches.
int32_t FindStencilEntry(Material* stencil)
{
    for (int32_t i = 0; i < RGX_MaterialRegistry::s_stencilCopies->Count(); ++i)
        if (ZorvaEngine::Object::op_Equality((*RGX_MaterialRegistry::s_stencilCopies)[i]->stencilMaterial, stencil))
            return i;
    return -1;
}

// Goes from the copy's id to its key and from the key to the entry. A material that is not a
// registered atlas copy gives null; a null pointer throws in IdOf, so callers test for it first.
RGX_AtlasCopyEntry* AtlasEntryOf(Material* fallback)
{
    uint64_t key = 0;
    RGX_AtlasCopyEntry* entry = nullptr;
    if (!RGX_MaterialRegistry::s_atlasCopyKeyById->TryGetValue(IdOf(fallback), key) ||
        !RGX_MaterialRegistry::s_atlasCopies->TryGetValue(key, entry))
        return nullptr;
    return entry;
}
} // namespace

void RGX_MaterialRegistry::InitializeClass()
{
    // The containers are made before the handlers are added, so that an event finds them in place.
    s_stencilCopies = Tarvik::New<Tarvik::List<RGX_StencilCopyEntry*>>();
    s_atlasCopies = Tarvik::New<Tarvik::Dictionary<uint64_t, RGX_AtlasCopyEntry*>>();
    s_atlasCopyKeyById = Tarvik::New<Tarvik::Dictionary<int32_t, uint64_t>>();
    s_atlasCopyCleanup = Tarvik::New<Tarvik::List<RGX_AtlasCopyEntry*>>();
    s_atlasCleanupPending = false;
    // Their own initialisers first, so that they cannot clear the handlers afterwards.
    Tarvik::EnsureClassInitialized<ZorvaEngine::Camera>();
    Tarvik::EnsureClassInitialized<ZorvaEngine::Canvas>();
    // Once each, however often the class starts.
    auto* preRender = ZorvaEngine::Camera::CameraCallback::Create<ZorvaEngine::Camera::CameraCallback>(
        &RGX_MaterialRegistry::OnCameraPreRender);
    // Removing first relies on two delegates made from the same function comparing equal;
    // otherwise a repeated start would leave the handler subscribed twice.
    Tarvik::RemoveHandler(ZorvaEngine::Camera::onPreRender, preRender);
    Tarvik::AddHandler(ZorvaEngine::Camera::onPreRender, preRender);
    auto* willRender = ZorvaEngine::Canvas::WillRenderCanvasesHandler::Create(&RGX_MaterialRegistry::OnRenderEvent);
    ZorvaEngine::Canvas::remove_willRenderCanvases(willRender);
    ZorvaEngine::Canvas::add_willRenderCanvases(willRender);
}

// Only adapts the camera callback's signature; which camera renders makes no difference.
void RGX_MaterialRegistry::OnCameraPreRender(ZorvaEngine::Camera*)
{
    OnRenderEvent();
}

// Runs before each camera and before the canvases render. The first event after a release does the
// work, and later ones return at the flag.
void RGX_MaterialRegistry::OnRenderEvent()
{
    if (!s_atlasCleanupPending)
        return;
    CleanUpAtlasCopies();
    // Cleared last, so a clean-up ended by an exception is tried again at the next event.
    s_atlasCleanupPending = false;
}

// Each copy handed out counts as one use and needs one ReleaseStencilCopy. The result may be the
// base material itself, so callers must not assume that they hold a copy.
Material* RGX_MaterialRegistry::AcquireStencilCopy(Material* baseMaterial, int32_t stencilId)
{
    Ready();
    if (baseMaterial == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The property ids below are read from static fields that this call fills, so it has to come
    // first.
    RGX_ShaderProps::InitPropertyIds();
    if (!baseMaterial->HasProperty(RGX_ShaderProps::PropStencilRef))
    {
        ZorvaEngine::Debug::LogWarning(Text("Material \"" + NameOf(baseMaterial) +
                                            "\" has no stencil property: masking of its text is not supported."),
                                       baseMaterial);
        return baseMaterial;
    }
    const int32_t baseId = baseMaterial->GetInstanceID();
    // Base material and stencil id must both match: one base used with ids 1 and 3 has two
    // entries. A hit returns the copy as it stands, without carrying over changes made to the base
    // since.
    for (RGX_StencilCopyEntry* entry : *s_stencilCopies)
        if (IdOf(entry->baseMaterial) == baseId && entry->stencilId == stencilId)
        {
            ++entry->count;
            return entry->stencilMaterial;
        }
    // From here the registry owns the copy and destroys it when the last use is released.
    auto* copy = Tarvik::New<Material>(baseMaterial);
    copy->set_hideFlags(ZorvaEngine::HideFlags::HideAndDontSave);
    CopyKeywords(baseMaterial, copy);
    copy->SetFloat(RGX_ShaderProps::PropStencilRef, float(stencilId));
    copy->SetFloat(RGX_ShaderProps::PropStencilCompare, 4.0f);
    auto* entry = Tarvik::New<RGX_StencilCopyEntry>();
    entry->baseMaterial = baseMaterial;
    entry->stencilMaterial = copy;
    entry->count = 1;
    entry->stencilId = stencilId;
    s_stencilCopies->Add(entry);
    return copy;
}

// A null material throws, while one that is not in the list is ignored; that covers a base
// material which AcquireStencilCopy returned unchanged.
void RGX_MaterialRegistry::ReleaseStencilCopy(Material* stencilMaterial)
{
    Ready();
    const int32_t id = IdOf(stencilMaterial);
    for (int32_t i = 0; i < s_stencilCopies->Count(); ++i)
    {
        RGX_StencilCopyEntry* entry = (*s_stencilCopies)[i];
        if (IdOf(entry->stencilMaterial) != id)
            continue;
        // With two uses the first release only lowers the count to 1; the second takes the other
        // branch and destroys the copy.
        if (entry->count > 1)
            --entry->count;
        else
        {
            ZorvaEngine::Object::DestroyImmediate(entry->stencilMaterial);
            s_stencilCopies->RemoveAt(i);
        }
        // Leaving at once also means that the shift caused by RemoveAt cannot upset the loop.
        return;
    }
}

// Null when the material is not a registered stencil copy.
Material* RGX_MaterialRegistry::BaseOfStencilCopy(Material* stencilMaterial)
{
    Ready();
    const int32_t i = FindStencilEntry(stencilMaterial);
    return i >= 0 ? (*s_stencilCopies)[i]->baseMaterial : nullptr;
}

// Changes the given material itself and returns the same pointer. No entry is made, so there is
// nothing to release afterwards.
Material* RGX_MaterialRegistry::WriteStencilProperties(Material* material, int32_t stencilId)
{
    if (material == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    RGX_ShaderProps::InitPropertyIds();
    material->SetFloat(RGX_ShaderProps::PropStencilRef, float(stencilId));
    // A non-zero id gets the same compare value that AcquireStencilCopy writes; id 0 gets the
    // other one.
    material->SetFloat(RGX_ShaderProps::PropStencilCompare, stencilId != 0 ? 4.0f : 8.0f);
    return material;
}

// Enters a stencil material made elsewhere, after which the release methods treat it like one made
// here and destroy it with its last use.
void RGX_MaterialRegistry::RegisterStencilCopy(Material* baseMaterial, Material* stencilMaterial, int32_t stencilId)
{
    Ready();
    const int32_t i = FindStencilEntry(stencilMaterial);
    if (i >= 0)
    {
        // A repeated registration only adds a use. The base material and stencil id of the first
        // one stay, even if this call names others.
        ++(*s_stencilCopies)[i]->count;
        return;
    }
    auto* entry = Tarvik::New<RGX_StencilCopyEntry>();
    entry->baseMaterial = baseMaterial;
    entry->stencilMaterial = stencilMaterial;
    entry->count = 1;
    entry->stencilId = stencilId;
    s_stencilCopies->Add(entry);
}

// Removes the entry whatever its count and does not destroy the material, which is left to its
// holders. An unknown material is ignored.
void RGX_MaterialRegistry::UnregisterStencilCopy(Material* stencilMaterial)
{
    Ready();
    const int32_t i = FindStencilEntry(stencilMaterial);
    if (i >= 0)
        s_stencilCopies->RemoveAt(i);
}

// Releases one use, found through the base material instead of the copy. If the base has several
// copies, the earliest entry is taken whatever its stencil id: with ids 1 and 3 entered in that
// order, the copy for 1 goes first.
void RGX_MaterialRegistry::ReleaseByBaseMaterial(Material* baseMaterial)
{
    Ready();
    int32_t i = 0;
    while (i < s_stencilCopies->Count() &&
           !ZorvaEngine::Object::op_Equality((*s_stencilCopies)[i]->baseMaterial, baseMaterial))
        ++i;
    if (i == s_stencilCopies->Count())
    {
        ZorvaEngine::Debug::Log(Text("No stencil copy of material \"" + NameOf(baseMaterial) + "\" to release."));
        return;
    }
    RGX_StencilCopyEntry* entry = (*s_stencilCopies)[i];
    if (entry->count > 1)
    {
        --entry->count;
        ZorvaEngine::Debug::Log(Text("Stencil material \"" + NameOf(entry->stencilMaterial) + "\" is now used " +
                                     std::to_string(entry->count) + " times."));
        return;
    }
    // Logged before the destruction, because the message reads the name and the id from the
    // material.
    ZorvaEngine::Debug::Log(Text("Stencil material \"" + NameOf(entry->stencilMaterial) + "\" (" +
                                 std::to_string(IdOf(entry->stencilMaterial)) + ") is destroyed."));
    ZorvaEngine::Object::DestroyImmediate(entry->stencilMaterial);
    s_stencilCopies->RemoveAt(i);
}

// Ignores the counts, so texts still using a stencil copy lose it and have to acquire a new one.
void RGX_MaterialRegistry::DestroyAllStencilCopies()
{
    Ready();
    if (s_stencilCopies->Count() == 0)
    {
        ZorvaEngine::Debug::Log(Text("No stencil materials to destroy."));
        return;
    }
    for (RGX_StencilCopyEntry* entry : *s_stencilCopies)
        ZorvaEngine::Object::DestroyImmediate(entry->stencilMaterial);
    // The list is emptied after the loop, since removing entries inside it would disturb the
    // iteration.
    s_stencilCopies->Clear();
}

int32_t RGX_MaterialRegistry::ComputeStencilId(ZorvaEngine::GameObject* gameObject)
{
    if (gameObject == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    ZorvaEngine::Transform* transform = gameObject->get_transform();
    // The masks' walk is the UI package's: the same levels its maskable graphics count.
    const int32_t count = ZorvaEngine::UI::MaskSearch::GetStencilDepth(transform, FindSortingBoundaryCanvas(transform));
    // Sets one low bit per mask level: depth 0 gives 0, 1 gives 1, 2 gives 3 and 3 gives 7. Depth
    // 8 gives 255, and depth 9 would give 511 but is capped at 255, the most an eight-bit stencil
    // value can hold. The & 31 keeps the shift below the width of the integer.
    return std::min((1 << (count & 31)) - 1, 255);
}

ZorvaEngine::Transform* RGX_MaterialRegistry::FindSortingBoundaryCanvas(ZorvaEngine::Transform* transform)
{
    return ZorvaEngine::UI::MaskSearch::FindRootSortOverrideCanvas(transform);
}

// Passes the material through the graphic's modifiers as a chain, each receiving the result of the
// one before, so component order matters. A null or dead base returns null before the graphic is
// looked at.
Material* RGX_MaterialRegistry::ApplyMaterialModifiers(ZorvaEngine::Component* graphic, Material* baseMaterial)
{
    if (!ZorvaEngine::Object::op_Implicit(baseMaterial))
        return nullptr;
    if (graphic == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    Tarvik::List<ZorvaEngine::Component*>* components = ZorvaEngine::UI::ListPool<ZorvaEngine::Component*>::Get();
    graphic->GetComponents(Tarvik::TypeOf<ZorvaEngine::Component>(), components);
    Material* current = baseMaterial;
    // Components that do not implement the interface are skipped; with no modifier at all the base
    // material comes back unchanged.
    for (ZorvaEngine::Component* component : *components)
        if (auto* modifier = Tarvik::As<ZorvaEngine::UI::IMaterialModifier>(static_cast<Tarvik::Object*>(component)))
            current = modifier->GetModifiedMaterial(current);
    // Given back only after the loop, because the pool may hand the same list to its next caller.
    ZorvaEngine::UI::ListPool<ZorvaEngine::Component*>::Release(components);
    return current;
}

// Finds or makes the copy that lets the source material's look be drawn from the target's atlas.
// It takes no reference: a user calls RetainAtlasCopy on the result and later ReleaseAtlasCopy.
Material* RGX_MaterialRegistry::AcquireAtlasCopy(Material* sourceMaterial, Material* targetMaterial)
{
    Ready();
    if (sourceMaterial == nullptr || targetMaterial == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    RGX_ShaderProps::InitPropertyIds();
    ZorvaEngine::Texture* atlas = targetMaterial->GetTexture(RGX_ShaderProps::PropAtlas);
    const int32_t sourceId = sourceMaterial->GetInstanceID();
    // Instance ids can be negative, so both go through uint32_t first: source -2 and atlas 5 give
    // 0xFFFFFFFE00000005. Without that step a negative atlas id would be sign-extended and
    // overwrite the source's half. A null atlas throws in IdOf.
    const uint64_t key = (uint64_t(uint32_t(sourceId)) << 32) | uint64_t(uint32_t(IdOf(atlas)));
    RGX_AtlasCopyEntry* entry = nullptr;
    if (s_atlasCopies->TryGetValue(key, entry))
        return entry->fallbackMaterial;
    Material* fallback = nullptr;
    // When both materials have the spread property, the copy starts from the source and takes the
    // atlas, its size, the spread and the weights from the target. Otherwise these values cannot
    // be carried over, and a plain copy of the target is used.
    if (sourceMaterial->HasProperty(RGX_ShaderProps::PropSpread) &&
        targetMaterial->HasProperty(RGX_ShaderProps::PropSpread))
    {
        fallback = Tarvik::New<Material>(sourceMaterial);
        fallback->set_hideFlags(ZorvaEngine::HideFlags::HideAndDontSave);
        fallback->SetTexture(RGX_ShaderProps::PropAtlas, atlas);
        for (int32_t property :
             {RGX_ShaderProps::PropSpread, RGX_ShaderProps::PropAtlasWidth, RGX_ShaderProps::PropAtlasHeight,
              RGX_ShaderProps::PropWeightRegular, RGX_ShaderProps::PropWeightBold})
            fallback->SetFloat(property, targetMaterial->GetFloat(property));
    }
    else
        fallback = Tarvik::New<Material>(targetMaterial);
    entry = Tarvik::New<RGX_AtlasCopyEntry>();
    entry->sourceMaterialId = sourceId;
    entry->sourceMaterial = sourceMaterial;
    entry->key = key;
    entry->fallbackMaterial = fallback;
    // A copy that is never retained or dropped stays in the dictionary, because only a drop puts
    // it in the queue.
    entry->count = 0;
    s_atlasCopies->Add(key, entry);
    s_atlasCopyKeyById->Add(fallback->GetInstanceID(), key);
    return fallback;
}

// Null and materials that are not atlas copies are ignored, so callers can pass whatever material
// they hold. Retaining a queued copy before the clean-up can bring its count above 0 and so keep
// it.
void RGX_MaterialRegistry::RetainAtlasCopy(Material* fallbackMaterial)
{
    Ready();
    if (fallbackMaterial == nullptr)
        return;
    if (RGX_AtlasCopyEntry* entry = AtlasEntryOf(fallbackMaterial))
        ++entry->count;
}

void RGX_MaterialRegistry::DropAtlasCopy(Material* fallbackMaterial)
{
    Ready();
    if (fallbackMaterial == nullptr)
        return;
    RGX_AtlasCopyEntry* entry = AtlasEntryOf(fallbackMaterial);
    if (entry == nullptr)
        return;
    // The test also covers a copy that was never retained: its count goes from 0 to -1 and it is
    // queued all the same.
    if (--entry->count <= 0)
        s_atlasCopyCleanup->Add(entry);
}

// Gives up one reference but leaves the destruction to the next render event, so a text that swaps
// materials can take the same copy again in between.
void RGX_MaterialRegistry::ReleaseAtlasCopy(Material* fallbackMaterial)
{
    if (fallbackMaterial == nullptr)
        return;
    DropAtlasCopy(fallbackMaterial);
    // Set even if the copy still has users; the clean-up then passes over whatever is not due.
    s_atlasCleanupPending = true;
}

void RGX_MaterialRegistry::CleanUpAtlasCopies()
{
    Ready();
    for (RGX_AtlasCopyEntry* entry : *s_atlasCopyCleanup)
    {
        // A reference taken since the release keeps the copy; an entry listed twice goes once.
        if (entry->count > 0 || !s_atlasCopies->ContainsKey(entry->key))
            continue;
        s_atlasCopies->Remove(entry->key);
        // The reverse entry is removed while the copy still exists, since its id is read from it.
        s_atlasCopyKeyById->Remove(IdOf(entry->fallbackMaterial));
        ZorvaEngine::Object::DestroyImmediate(entry->fallbackMaterial);
    }
    // Copies that were spared leave the queue as well; they are queued again when their count next
    // runs out.
    s_atlasCopyCleanup->Clear();
}

// Gives the destination the source's look while it keeps its own atlas: the atlas values are
// saved, everything is overwritten, then they are put back. If either material lacks the spread
// property, nothing changes.
void RGX_MaterialRegistry::ApplyPresetKeepingAtlas(Material* sourceMaterial, Material* destinationMaterial)
{
    if (sourceMaterial == nullptr || destinationMaterial == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    RGX_ShaderProps::InitPropertyIds();
    if (!sourceMaterial->HasProperty(RGX_ShaderProps::PropSpread) ||
        !destinationMaterial->HasProperty(RGX_ShaderProps::PropSpread))
        return;
    // The same five properties that AcquireAtlasCopy takes from its target. They belong to the
    // atlas and not to the look. values runs parallel to this array, so a property added here
    // needs the size and both loops changed too.
    const int32_t kept[] = {RGX_ShaderProps::PropSpread, RGX_ShaderProps::PropAtlasWidth,
                            RGX_ShaderProps::PropAtlasHeight, RGX_ShaderProps::PropWeightRegular,
                            RGX_ShaderProps::PropWeightBold};
    ZorvaEngine::Texture* atlas = destinationMaterial->GetTexture(RGX_ShaderProps::PropAtlas);
    float values[5];
    for (int32_t i = 0; i < 5; ++i)
        values[i] = destinationMaterial->GetFloat(kept[i]);
    // Overwrites the destination's properties, so the atlas and the five values must have been
    // read before this point.
    destinationMaterial->CopyPropertiesFromMaterial(sourceMaterial);
    CopyKeywords(sourceMaterial, destinationMaterial);
    destinationMaterial->SetTexture(RGX_ShaderProps::PropAtlas, atlas);
    for (int32_t i = 0; i < 5; ++i)
        destinationMaterial->SetFloat(kept[i], values[i]);
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_StencilCopyEntry, kTextImage, "Zorva.Text", "RGX_StencilCopyEntry")
{
    r.Field("baseMaterial", &RGX_StencilCopyEntry::baseMaterial);
    r.Field("stencilMaterial", &RGX_StencilCopyEntry::stencilMaterial);
    r.Field("count", &RGX_StencilCopyEntry::count);
    r.Field("stencilId", &RGX_StencilCopyEntry::stencilId);
}

TARVIK_REGISTER(RGX_AtlasCopyEntry, kTextImage, "Zorva.Text", "RGX_AtlasCopyEntry")
{
    r.Field("sourceMaterialId", &RGX_AtlasCopyEntry::sourceMaterialId);
    r.Field("sourceMaterial", &RGX_AtlasCopyEntry::sourceMaterial);
    r.Field("key", &RGX_AtlasCopyEntry::key);
    r.Field("fallbackMaterial", &RGX_AtlasCopyEntry::fallbackMaterial);
    r.Field("count", &RGX_AtlasCopyEntry::count);
}

TARVIK_REGISTER(RGX_MaterialRegistry, kTextImage, "Zorva.Text", "RGX_MaterialRegistry")
{
    using M = RGX_MaterialRegistry;
    // Names InitializeClass as the class's initialiser, which is what Ready depends on to have the
    // containers made.
    r.StaticConstructor(&M::InitializeClass);
    r.StaticField("s_stencilCopies", &M::s_stencilCopies);
    r.StaticField("s_atlasCopies", &M::s_atlasCopies);
    r.StaticField("s_atlasCopyKeyById", &M::s_atlasCopyKeyById);
    r.StaticField("s_atlasCopyCleanup", &M::s_atlasCopyCleanup);
    r.StaticField("s_atlasCleanupPending", &M::s_atlasCleanupPending);
    // Only part of the interface is entered: RetainAtlasCopy, DropAtlasCopy and the register and
    // unregister calls for stencil copies, among others, are absent from this table.
    r.Method("AcquireStencilCopy", &M::AcquireStencilCopy);
    r.Method("ReleaseStencilCopy", &M::ReleaseStencilCopy);
    r.Method("WriteStencilProperties", &M::WriteStencilProperties);
    r.Method("ComputeStencilId", &M::ComputeStencilId);
    r.Method("AcquireAtlasCopy", &M::AcquireAtlasCopy);
    r.Method("ReleaseAtlasCopy", &M::ReleaseAtlasCopy);
    r.Method("OnRenderEvent", &M::OnRenderEvent);
}
