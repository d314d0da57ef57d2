/*
 * Writes attachments straight into the slots and skins of a skeleton at run time. A slot keeps
 * what it was given only until something else writes to it, so two of the components subscribe to
 * events of the skeleton animation: one puts its sprite back after an update, the other its
 * regions after a rebuild. The static tools hold no state and work on the skeleton or data they
 * are handed. The one thing shared between components is the table of atlas pages keyed by
 * texture. Slot, skin and region names pass through Text, so a null name is looked up as an empty
 * one.
 */
#include "game/util/samples/SlotAttachers.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SkinSampleHelpers.h"

#include "Platform/Kits/Skeleton/AttachmentImages.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using SkinSamples::Missing;
using SkinSamples::Text;

namespace
{
constexpr const char* kCombinedSkinName = "combined";
// The built-in sprite shader serves both: the built-ins hold no premultiplied sprite shader yet.
constexpr const char* kPremultipliedShaderName = "Sprites/Default";
constexpr const char* kStraightAlphaShaderName = "Sprites/Default";

// On the straight-alpha path each call makes a material of its own, unlike SpriteSlotAttacher,
// which shares one page per texture through GetPageFor. The premultiplied path takes the shader
// itself and makes an RGBA32 copy without mip maps.
Skeletons::Attachment* SpriteAttachment(ZorvaEngine::Sprite* sprite, ZorvaEngine::Shader* shader, bool applyPMA,
                                        float rotation)
{
    if (applyPMA)
        return Skeletons::ToRegionAttachmentPMAClone(sprite, shader, ZorvaEngine::TextureFormat::RGBA32, false, nullptr,
                                                     rotation);
    return Skeletons::ToRegionAttachment(sprite, Tarvik::New<ZorvaEngine::Material>(shader), rotation);
}

ZorvaEngine::Shader* FindShader(Tarvik::String* shaderName)
{
    ZorvaEngine::Shader* shader = ZorvaEngine::Shader::Find(shaderName);
    // Stopping here names the shader in the error, rather than letting a null shader reach the
    // material made from it.
    if (shader == nullptr)
        Missing("No shader '" + Text(shaderName) + "'.");
    return shader;
}
} // namespace

// The list exists from construction, so names can be added before Start; Start still copes with a
// null list, as the field is public.
SkinCombiner::SkinCombiner() : skinsToCombine(Tarvik::New<Tarvik::List<Tarvik::String*>>()) {}

void SkinCombiner::Start()
{
    Skeletons::Skeleton* skeleton = nullptr;
    Skeletons::AnimationState* state = nullptr;
    // A SkeletonAnimation is preferred, and a SkeletonGraphic is looked for only when there is
    // none. With neither, or with a component that has no skeleton yet, Start leaves everything
    // untouched.
    if (auto* animation = get_gameObject()->GetComponent<Skeletons::SkeletonAnimation>())
    {
        skeleton = animation->get_Skeleton();
        state = animation->get_AnimationState();
    }
    else if (auto* graphic = get_gameObject()->GetComponent<Skeletons::SkeletonGraphic>())
    {
        skeleton = graphic->get_Skeleton();
        state = graphic->get_AnimationState();
    }
    if (skeleton == nullptr)
        return;
    // The skin object is made once and emptied on later runs. Without the Clear, attachments of
    // skins since taken off the list would stay in it.
    if (combinedSkin == nullptr)
    {
        combinedSkin = Tarvik::New<Skeletons::Skin>();
        combinedSkin->name = Skeletons::GcString(kCombinedSkinName);
    }
    combinedSkin->Clear();
    for (int32_t i = 0; skinsToCombine != nullptr && i < skinsToCombine->Count(); ++i)
        if (Skeletons::Skin* skin = skeleton->get_Data()->FindSkin(Text((*skinsToCombine)[i])))
            combinedSkin->CopySkin(skin);
    // The order matters: the skin is set first, the setup pose is then taken with that skin on,
    // and the animation state is applied last. If the pose were reset after Apply, it would wipe
    // out what the animations had just set.
    skeleton->SetSkin(combinedSkin);
    skeleton->SetToSetupPose();
    if (state != nullptr)
        state->Apply(skeleton);
}

Tarvik::Dictionary<ZorvaEngine::Texture*, Skeletons::AtlasPage*>* SpriteSlotAttacher::s_Pages = nullptr;

// The table is looked up by texture alone, so the shader counts only on the first call for a
// texture. Two sprites cut from one texture therefore share a material and a page instead of
// adding a new material each.
Skeletons::AtlasPage* SpriteSlotAttacher::GetPageFor(ZorvaEngine::Texture* texture, ZorvaEngine::Shader* shader)
{
    if (s_Pages == nullptr)
        s_Pages = Tarvik::New<Tarvik::Dictionary<ZorvaEngine::Texture*, Skeletons::AtlasPage*>>();
    Skeletons::AtlasPage* page = nullptr;
    if (s_Pages->TryGetValue(texture, page))
        return page;
    auto* material = Tarvik::New<ZorvaEngine::Material>(shader);
    material->set_mainTexture(texture);
    page = Skeletons::ToAtlasPage(material);
    s_Pages->Add(texture, page);
    return page;
}

void SpriteSlotAttacher::Start()
{
    // Without overwriting, an attachment made by an earlier Initialize call is kept, and Start
    // then only puts it on.
    Initialize(false);
    if (attachOnStart)
        Attach();
}

// Builds the attachment and finds the slot, but puts nothing on; that is left to Attach. The
// existing attachment is what marks the work as done, so passing true is the way to rebuild after
// `sprite` has changed.
void SpriteSlotAttacher::Initialize(bool overwrite)
{
    if (!overwrite && attachment != nullptr)
        return;
    Skeletons::Skeleton* skeleton = nullptr;
    auto* animation = get_gameObject()->GetComponent<Skeletons::SkeletonAnimation>();
    if (animation != nullptr)
    {
        // The component decides the alpha mode, so a value put into `applyPMA` beforehand is
        // replaced whenever one of the two components is found.
        applyPMA = animation->pmaVertexColors;
        skeleton = animation->get_Skeleton();
    }
    else if (auto* graphic = get_gameObject()->GetComponent<Skeletons::SkeletonGraphic>())
    {
        applyPMA = graphic->pmaVertexColors;
        skeleton = graphic->get_Skeleton();
    }
    // Only a SkeletonAnimation gets the handler. On a SkeletonGraphic the sprite goes on when
    // Attach is called and is not renewed after updates.
    if (overrideAnimation && animation != nullptr)
    {
        if (m_Handler == nullptr)
            m_Handler =
                Skeletons::SkeletonAnimation::SkeletonHandler::Create<Skeletons::SkeletonAnimation::SkeletonHandler>(
                    this, &SpriteSlotAttacher::HandleUpdateComplete);
        // Removing before adding keeps a single subscription however often Initialize(true) runs.
        // This works because the same handler object is kept in `m_Handler`.
        animation->remove_UpdateComplete(m_Handler);
        animation->add_UpdateComplete(m_Handler);
    }
    // A slot found earlier, or assigned from outside, is kept even when overwriting, so a changed
    // `slot` name takes effect only once `runtimeSlot` is null again.
    if (runtimeSlot == nullptr && skeleton != nullptr)
        runtimeSlot = skeleton->FindSlot(Text(slot));
    ZorvaEngine::Shader* shader =
        FindShader(Tarvik::String::New(applyPMA ? kPremultipliedShaderName : kStraightAlphaShaderName));
    // The sprite must be checked before the lines below, which read its texture. The shader is
    // looked up earlier, so if both are missing the shader's error is the one raised.
    if (sprite == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("sprite");
    attachment = applyPMA ? Skeletons::ToRegionAttachmentPMAClone(sprite, shader, ZorvaEngine::TextureFormat::RGBA32,
                                                                  false, nullptr, 0)
                          : Skeletons::ToRegionAttachment(sprite, GetPageFor(sprite->get_texture(), shader), 0);
}

void SpriteSlotAttacher::Attach()
{
    // An unresolved slot is passed over without an error, unlike in SpriteAttachmentTools and
    // AtlasRegionAttacher, which raise one.
    if (runtimeSlot != nullptr)
        runtimeSlot->attachment = attachment;
}

void SpriteSlotAttacher::HandleUpdateComplete(Skeletons::SkeletonAnimation*)
{
    // Called once the animations have written their attachments for the update, so the sprite wins
    // over their keys. Both conditions are read afresh here: clearing `overrideAnimation` or
    // disabling the component ends the overriding without unsubscribing.
    if (overrideAnimation && get_isActiveAndEnabled())
        Attach();
}

void SpriteSlotAttacher::OnDestroy()
{
    // A handler exists only if Initialize subscribed one; it has to be taken off so that the
    // animation does not go on calling a destroyed component.
    if (m_Handler == nullptr)
        return;
    if (auto* animation = get_gameObject()->GetComponent<Skeletons::SkeletonAnimation>())
        animation->remove_UpdateComplete(m_Handler);
}

Skeletons::Attachment* SpriteAttachmentTools::AttachSprite(Skeletons::Skeleton* skeleton, Tarvik::String* slotName,
                                                           ZorvaEngine::Sprite* sprite, ZorvaEngine::Shader* shader,
                                                           bool applyPMA, float rotation)
{
    if (skeleton == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("skeleton");
    // The slot is resolved before the attachment is built, so a wrong name costs no material or
    // texture copy and leaves the skeleton as it was.
    Skeletons::Slot* slot = skeleton->FindSlot(Text(slotName));
    if (slot == nullptr)
        Missing("The skeleton has no slot '" + Text(slotName) + "'.");
    Skeletons::Attachment* attachment = SpriteAttachment(sprite, shader, applyPMA, rotation);
    slot->attachment = attachment;
    return attachment;
}

Skeletons::Attachment* SpriteAttachmentTools::AttachSprite(Skeletons::Skeleton* skeleton, Tarvik::String* slotName,
                                                           ZorvaEngine::Sprite* sprite, Tarvik::String* shaderName,
                                                           bool applyPMA, float rotation)
{
    // The shader is resolved before the other overload runs, so an unknown shader name is reported
    // ahead of a null skeleton or a missing slot.
    return AttachSprite(skeleton, slotName, sprite, FindShader(shaderName), applyPMA, rotation);
}

Skeletons::Attachment* SpriteAttachmentTools::AddSpriteToSkin(Skeletons::SkeletonData* data, Tarvik::String* slotName,
                                                              ZorvaEngine::Sprite* sprite, Tarvik::String* skinName,
                                                              ZorvaEngine::Shader* shader, bool applyPMA,
                                                              float rotation)
{
    if (data == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("data");
    const int32_t slotIndex = data->FindSlot(Text(slotName));
    if (slotIndex < 0)
        Missing("The skeleton data has no slot '" + Text(slotName) + "'.");
    // A null skin name counts as empty and also selects the default skin. Data without a default
    // skin ends in the error below, with an empty name in its message.
    Skeletons::Skin* skin = Text(skinName).empty() ? data->defaultSkin : data->FindSkin(Text(skinName));
    if (skin == nullptr)
        Missing("The skeleton data has no skin '" + Text(skinName) + "'.");
    Skeletons::Attachment* attachment = SpriteAttachment(sprite, shader, applyPMA, rotation);
    // Only the skin is changed: no slot wears the attachment yet, and the caller gets it back to
    // put on if needed.
    skin->SetAttachment(slotIndex, std::string_view(attachment->name.data(), attachment->name.size()), attachment);
    return attachment;
}

Skeletons::Attachment* SpriteAttachmentTools::AddSpriteToSkin(Skeletons::SkeletonData* data, Tarvik::String* slotName,
                                                              ZorvaEngine::Sprite* sprite, Tarvik::String* skinName,
                                                              Tarvik::String* shaderName, bool applyPMA, float rotation)
{
    return AddSpriteToSkin(data, slotName, sprite, skinName, FindShader(shaderName), applyPMA, rotation);
}

AtlasRegionAttacher::AtlasRegionAttacher() : attachments(Tarvik::New<Tarvik::List<SlotRegionPair*>>()) {}

void AtlasRegionAttacher::Start()
{
    auto* renderer = get_gameObject()->GetComponent<Skeletons::SkeletonAnimation>();
    if (renderer == nullptr)
        return;
    if (m_Handler == nullptr)
        m_Handler = Skeletons::SkeletonAnimation::SkeletonHandler::Create<Skeletons::SkeletonAnimation::SkeletonHandler>(
            this, &AtlasRegionAttacher::Apply);
    renderer->add_OnRebuild(m_Handler);
    // The skeleton may have been built before this Start, in which case the subscription alone
    // would wait for the next rebuild; a valid one is therefore dressed at once.
    if (renderer->get_IsValid())
        Apply(renderer);
}

void AtlasRegionAttacher::Apply(Skeletons::SkeletonAnimation* renderer)
{
    // The handler stays subscribed while the component is disabled, so the check is made here on
    // each rebuild.
    if (!get_enabled() || renderer == nullptr || renderer->get_Skeleton() == nullptr)
        return;
    Skeletons::Atlas* atlas = atlasAsset != nullptr ? atlasAsset->GetAtlas() : nullptr;
    if (atlas == nullptr)
        return;
    // The new attachments are sized with the same scale as the skeleton's data; 1 is used when the
    // renderer has no data asset.
    const float scale = renderer->skeletonDataAsset != nullptr ? renderer->skeletonDataAsset->scale : 1.0f;
    Skeletons::Skeleton* skeleton = renderer->get_Skeleton();
    for (int32_t i = 0; attachments != nullptr && i < attachments->Count(); ++i)
    {
        SlotRegionPair* pair = (*attachments)[i];
        if (pair == nullptr)
            continue;
        Skeletons::Slot* slot = skeleton->FindSlot(Text(pair->slot));
        // The error ends the loop: pairs earlier in the list are already applied, later ones are
        // not. A null pair, by contrast, is skipped.
        if (slot == nullptr)
            Missing("The skeleton has no slot '" + Text(pair->slot) + "'.");
        Skeletons::AtlasRegion* region = atlas->FindRegion(Text(pair->region));
        if (region == nullptr)
            slot->attachment = nullptr;
        else if (inheritProperties && slot->attachment != nullptr)
            slot->attachment = Skeletons::GetRemappedClone(slot->attachment, region, true, scale);
        else
            slot->attachment = Skeletons::ToRegionAttachment(region, scale, 0);
    }
}
} // namespace Game

TARVIK_REGISTER(Game::SkinCombiner, Game::kGameImage, "Game", "SkinCombiner")
{
    r.Field("skinsToCombine", &Game::SkinCombiner::skinsToCombine);
    r.Method("Start", &Game::SkinCombiner::Start);
}
TARVIK_REGISTER(Game::SpriteSlotAttacher, Game::kGameImage, "Game", "SpriteSlotAttacher")
{
    using Game::SpriteSlotAttacher;
    r.Field("attachOnStart", &SpriteSlotAttacher::attachOnStart);
    r.Field("overrideAnimation", &SpriteSlotAttacher::overrideAnimation);
    r.Field("sprite", &SpriteSlotAttacher::sprite);
    r.Field("slot", &SpriteSlotAttacher::slot);
    r.Method("Start", &SpriteSlotAttacher::Start);
    r.Method("Initialize", &SpriteSlotAttacher::Initialize);
    r.Method("Attach", &SpriteSlotAttacher::Attach);
    r.Method("OnDestroy", &SpriteSlotAttacher::OnDestroy);
}
TARVIK_REGISTER(Game::SpriteAttachmentTools, Game::kGameImage, "Game", "SpriteAttachmentTools") {}
TARVIK_REGISTER(Game::SlotRegionPair, Game::kGameImage, "Game", "SlotRegionPair")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("slot", &Game::SlotRegionPair::slot);
    r.Field("region", &Game::SlotRegionPair::region);
}
TARVIK_REGISTER(Game::AtlasRegionAttacher, Game::kGameImage, "Game", "AtlasRegionAttacher")
{
    using Game::AtlasRegionAttacher;
    r.Field("atlasAsset", &AtlasRegionAttacher::atlasAsset);
    r.Field("inheritProperties", &AtlasRegionAttacher::inheritProperties);
    r.Field("attachments", &AtlasRegionAttacher::attachments);
    // Apply is not registered; it is reached from Start and through the rebuild handler.
    r.Method("Start", &AtlasRegionAttacher::Start);
}
