/*
 * Turns a chapter map prefab into a working map and draws the player's progress on it.
 * PrepareContents swaps the level placeholders for buttons and fits out the chests;
 * AnnounceContents then hands chests, anchors and buttons to the handlers, so it has to come after
 * PrepareContents and after the handlers are added. SetProgress and the reveal routine share the
 * path nodes: a node with an unreached object switches between two objects, while a node without
 * one is driven through float properties of its graphic's material. The registrations at the end
 * expose the types by name.
 */
#include "game/ui/map/ChapterMapView.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/MapAnchorPoint.h"
#include "game/ui/map/MapChestView.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/AnimationCurve.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteAtlas.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Time.h"
#include "packages/ui/Core/Graphic.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
// Fills every {0} in the format with the number: "Level{0}" and 12 give "Level12". The search
// resumes behind the inserted digits, so they are not scanned again.
Tarvik::String* FormattedName(Tarvik::String* format, int32_t number)
{
    std::string text = Tarvik::Ref<Tarvik::String>(format)->ToUtf8();
    const std::string value = std::to_string(number);
    for (std::size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + value.size()))
        text.replace(at, 3, value);
    return Tarvik::String::New(text.c_str());
}

// Writes to the material of the node's graphic, so the reached object must carry a graphic whose
// material has the named property.
void SetNodeFloat(MapPathNode* node, const char* property, float value)
{
    Tarvik::Ref<ZorvaEngine::UI::Graphic> graphic(Tarvik::Ref<MapPathNode>(node)->get_Graphic());
    Tarvik::Ref<ZorvaEngine::Material>(graphic->get_material())->SetFloat(Tarvik::String::New(property), value);
}
} // namespace

// Searches again whenever the cached graphic is missing or destroyed, so a node whose reached
// object has no graphic repeats the search on each call.
ZorvaEngine::UI::Graphic* MapPathNode::get_Graphic()
{
    if (!ZorvaEngine::Object::op_Implicit(graphic))
        graphic = Tarvik::Ref<ZorvaEngine::GameObject>(reachedObject)->GetComponent<ZorvaEngine::UI::Graphic>();
    return graphic;
}

// The name is taken once, here, so it outlives ClearTexture; it stays null when the system has no
// shape texture.
ParticleShapeTexture::ParticleShapeTexture(ZorvaEngine::ParticleSystem* system) : particles(system)
{
    ZorvaEngine::Texture2D* texture = Tarvik::Ref<ZorvaEngine::ParticleSystem>(system)->get_shape().get_texture();
    if (ZorvaEngine::Object::op_Implicit(texture))
        textureName = texture->get_name();
}

void ParticleShapeTexture::ClearTexture()
{
    Tarvik::Ref<ZorvaEngine::ParticleSystem>(particles)->get_shape().set_texture(nullptr);
}

// Works from the texture the shape holds now, not from textureName, so the answer is false once
// ClearTexture has run.
bool ParticleShapeTexture::IsInAtlas(ZorvaEngine::U2D::SpriteAtlas* atlas)
{
    ZorvaEngine::Texture2D* texture = Tarvik::Ref<ZorvaEngine::ParticleSystem>(particles)->get_shape().get_texture();
    if (!ZorvaEngine::Object::op_Implicit(texture))
        return false;
    ZorvaEngine::Sprite* found = Tarvik::Ref<ZorvaEngine::U2D::SpriteAtlas>(atlas)->GetSprite(texture->get_name());
    if (!ZorvaEngine::Object::op_Implicit(found))
        return false;
    // The atlas hands out a fresh clone; only the answer is wanted.
    ZorvaEngine::Object::Destroy(found);
    return true;
}

// The lists start empty so that they can be walked before the prefab's data fills them. The
// anchors, sound bank and curve stay null until assigned.
ChapterMapView::ChapterMapView()
    : chapterInfo(Tarvik::New<ChapterInfo>()), pathNodes(Tarvik::New<Tarvik::List<MapPathNode*>>()),
      pathParticles(Tarvik::New<Tarvik::List<ZorvaEngine::ParticleSystem*>>()),
      levelPlaceholders(Tarvik::New<Tarvik::List<ZorvaEngine::GameObject*>>()),
      levelButtons(Tarvik::New<Tarvik::List<LevelButton*>>()), chestViews(Tarvik::New<Tarvik::List<MapChestView*>>()),
      buttonNameFormat(Tarvik::String::New("Level{0}")), specialButtonNameFormat(Tarvik::String::New("SpecialLevel{0}"))
{
}

// Needs homeAnchor to be assigned, unlike secondAnchor, which GetAnchors treats as optional.
ZorvaEngine::Transform* ChapterMapView::get_HomeAnchorTransform()
{
    return Tarvik::Ref<MapAnchorPoint>(homeAnchor)->get_AnchorTransform();
}

float ChapterMapView::get_HomeAnchorScale()
{
    return Tarvik::Ref<MapAnchorPoint>(homeAnchor)->get_Scale();
}

// Buttons are spawned only while the view has none, so a second call keeps the existing ones, even
// with another unlocked level. The chests get their bar and reward strip on each call.
void ChapterMapView::PrepareContents(int32_t unlockedLevelId, ZorvaEngine::Camera* overlay)
{
    if (Tarvik::Ref<Tarvik::List<LevelButton*>>(levelButtons)->Count() == 0)
        SpawnLevelButtons(unlockedLevelId);
    for (MapChestView* view : *Tarvik::Ref<Tarvik::List<MapChestView*>>(chestViews))
    {
        Tarvik::Ref<MapChestView> chest(view);
        chest->AttachBar();
        chest->AttachRewardStrip(overlay);
    }
}

// A level's number is its place in the placeholder list, counted from 1, so reordering the list
// renumbers the chapter's levels. The value parameter is compared with that number to choose the
// prefab.
void ChapterMapView::SpawnLevelButtons(int32_t value)
{
    Tarvik::Ref<Tarvik::List<ZorvaEngine::GameObject*>> placeholders(levelPlaceholders);
    // The list is replaced only when there is something to spawn; without placeholders the buttons
    // already there are kept.
    if (placeholders->Count() > 0)
        levelButtons = Tarvik::New<Tarvik::List<LevelButton*>>();
    const std::u16string_view marker = u"Special";
    for (int32_t i = 1; i <= placeholders->Count(); ++i)
    {
        Tarvik::Ref<ZorvaEngine::GameObject> placeholder((*placeholders)[i - 1]);
        Tarvik::String* name = placeholder->get_name();
        // The placeholder's own name marks a special level; the match is case-sensitive and may
        // fall anywhere in the name. With value 5, a special placeholder 3 gets the plain prefab,
        // while special placeholders 5 and 7 get the special one.
        const bool special = name != nullptr && name->View().find(marker) != std::u16string_view::npos;
        // Only a special level still ahead of the player shows as one.
        const char* path = special && i >= value ? kSpecialButtonPath : kButtonPath;
        auto* prefab = Tarvik::As<LevelButton>(
            ZorvaEngine::Resources::Load(Tarvik::String::New(path), Tarvik::TypeOf<LevelButton>()));
        // Stops with the path in the message, since the next step would otherwise instantiate
        // nothing.
        if (!ZorvaEngine::Object::op_Implicit(prefab))
            Tarvik::Throw<Tarvik::InvalidOperationException>(
                Tarvik::String::New((std::string("No level button prefab at ") + path).c_str()));
        auto* button = Tarvik::Cast<LevelButton>(ZorvaEngine::Object::Instantiate(prefab, levelButtonParent));
        // The flag and the object name follow the placeholder, not the chosen prefab: a passed
        // special level 3 uses the plain prefab but is still named SpecialLevel3.
        button->special = special;
        auto* from = Tarvik::Cast<ZorvaEngine::RectTransform>(placeholder->get_transform());
        auto* to = Tarvik::Cast<ZorvaEngine::RectTransform>(button->get_transform());
        Tarvik::Ref<ZorvaEngine::RectTransform> source(from), target(to);
        // Anchors and pivot are copied before the anchored position because that position is
        // measured from them. The size is not copied, so the button keeps its prefab's size.
        target->set_anchorMin(source->get_anchorMin());
        target->set_anchorMax(source->get_anchorMax());
        target->set_pivot(source->get_pivot());
        target->set_localScale(source->get_localScale());
        target->set_anchoredPosition(source->get_anchoredPosition());
        // A plain field write does not redraw the label; the button's Start does that.
        button->levelNumber = i;
        button->get_gameObject()->set_name(FormattedName(special ? specialButtonNameFormat : buttonNameFormat, i));
        levelButtons->Add(button);
        // Destroyed at once rather than at the end of the frame, so the placeholder does not show
        // beside its button. The list entry stays, which keeps the loop's count and indexes valid.
        ZorvaEngine::Object::DestroyImmediate(placeholder.Get());
    }
    // Drops the references to destroyed objects and turns a repeated call into one that changes
    // nothing.
    placeholders->Clear();
}

// Handlers run in a fixed order: chests, anchors, buttons. Nothing is stored for later, so a
// handler added after this call misses these objects until the next announcement.
void ChapterMapView::AnnounceContents()
{
    for (MapChestView* view : *Tarvik::Ref<Tarvik::List<MapChestView*>>(chestViews))
        if (ChestViewAnnounced != nullptr)
            ChestViewAnnounced->Invoke(view);
    for (MapAnchorPoint* anchor : *GetAnchors())
        if (AnchorAnnounced != nullptr)
            AnchorAnnounced->Invoke(anchor);
    for (LevelButton* button : *Tarvik::Ref<Tarvik::List<LevelButton*>>(levelButtons))
        if (LevelButtonAnnounced != nullptr)
            LevelButtonAnnounced->Invoke(button);
}

// Builds a new list on each call, home anchor first, so a caller may change the result without
// touching the view.
Tarvik::List<MapAnchorPoint*>* ChapterMapView::GetAnchors()
{
    auto* anchors = Tarvik::New<Tarvik::List<MapAnchorPoint*>>();
    anchors->Add(homeAnchor);
    if (ZorvaEngine::Object::op_Implicit(secondAnchor))
        anchors->Add(secondAnchor);
    return anchors;
}

void ChapterMapView::LoadSoundBank()
{
    // A sound bank that is unset or of another type is skipped, so a chapter may go without its
    // own sounds.
    auto* bank = Tarvik::As<DefaultAudioDatabase>(soundBank);
    if (bank != nullptr)
        GameAudioManager::LoadDatabase(bank, true);
}

// The casts keep the fraction: level 3 of 10 steps, when it is not the last level, gives 0.3.
// pathSteps is the divisor and must not be 0; ChapterInfo starts it at 1.
float ChapterMapView::GetPathProgress(int32_t levelNumber)
{
    Tarvik::Ref<ChapterInfo> info(chapterInfo);
    // The last level stands half a step beyond its plain place, at the path's end.
    return float(levelNumber) / float(info->pathSteps) + (levelNumber == info->lastLevelNumber ? 0.5f : 0.0f);
}

// With 10 steps and level 4, short of the last level, b is 0.4, c is 0.3 and the particles' clip
// threshold is 0.4 + 0.1 * 0.25 = 0.425.
void ChapterMapView::SetProgress(int32_t levelNumber)
{
    const float b = GetPathProgress(levelNumber);
    // The clamp makes level 0 its own predecessor instead of -1; b and c are then equal and the
    // clip threshold is simply b.
    const int32_t previous = ZorvaEngine::Mathf::Clamp(levelNumber - 1, 0, levelNumber);
    const float c = GetPathProgress(previous);
    const float clip = b + (b - c) * 0.25f;
    for (ZorvaEngine::ParticleSystem* particles : *Tarvik::Ref<Tarvik::List<ZorvaEngine::ParticleSystem*>>(pathParticles))
        Tarvik::Ref<ZorvaEngine::ParticleSystem>(particles)->get_shape().set_textureClipThreshold(clip);
    for (MapPathNode* entry : *Tarvik::Ref<Tarvik::List<MapPathNode*>>(pathNodes))
    {
        Tarvik::Ref<MapPathNode> node(entry);
        // Without an unreached object there is nothing to swap, so the material receives both the
        // current and the previous progress and the node's threshold is not used.
        if (!ZorvaEngine::Object::op_Implicit(node->unreachedObject))
        {
            SetNodeFloat(entry, kProgressProperty, b);
            SetNodeFloat(entry, kPreviousProperty, c);
            continue;
        }
        // A node whose threshold equals the progress counts as reached. Exactly one of the two
        // objects is left active, and going back to a lower level reverses the switch.
        const bool reached = b >= node->threshold - ZorvaEngine::Mathf::get_Epsilon();
        Tarvik::Ref<ZorvaEngine::GameObject>(node->reachedObject)->SetActive(reached);
        node->unreachedObject->SetActive(!reached);
    }
}

// Has to be run as a coroutine, one step per frame. It touches only the nodes that SetProgress
// drives through their material; revealCurve must be set.
Tarvik::Enumerator ChapterMapView::CreateRevealRoutine()
{
    float time = 0;
    do
    {
        // Time runs as a fraction of the whole reveal: a frame of 0.1 seconds adds 0.1 / 5 = 0.02,
        // so the reveal takes about 50 such frames.
        time += ZorvaEngine::Time::get_deltaTime() / kRevealSeconds;
        const float value = Tarvik::Ref<ZorvaEngine::AnimationCurve>(revealCurve)->Evaluate(time);
        for (MapPathNode* entry : *Tarvik::Ref<Tarvik::List<MapPathNode*>>(pathNodes))
            if (!ZorvaEngine::Object::op_Implicit(Tarvik::Ref<MapPathNode>(entry)->unreachedObject))
                SetNodeFloat(entry, kRevealProperty, value);
        // The end is tested after the wait, so the value for a time of 1 or slightly more is still
        // written and shown before the routine finishes.
        co_yield Tarvik::New<ZorvaEngine::WaitForEndOfFrame>();
    } while (time < 1);
}
} // namespace Game

TARVIK_REGISTER(Game::ChapterInfo, Game::kGameImage, "Game", "ChapterInfo")
{
    using Game::ChapterInfo;
    r.Constructor<>();
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("chapterNumber", &ChapterInfo::chapterNumber);
    r.Field("lastLevelNumber", &ChapterInfo::lastLevelNumber);
    r.Field("pathSteps", &ChapterInfo::pathSteps);
}

// The cached graphic is not registered, since get_Graphic can find it again from the reached
// object.
TARVIK_REGISTER(Game::MapPathNode, Game::kGameImage, "Game", "MapPathNode")
{
    using Game::MapPathNode;
    r.Constructor<>();
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("reachedObject", &MapPathNode::reachedObject);
    r.Field("unreachedObject", &MapPathNode::unreachedObject);
    r.Field("threshold", &MapPathNode::threshold);
    r.Method("get_Graphic", &MapPathNode::get_Graphic);
}

// Unlike the two types above, this one is not flagged serializable; it is built around a particle
// system at run time.
TARVIK_REGISTER(Game::ParticleShapeTexture, Game::kGameImage, "Game", "ParticleShapeTexture")
{
    using Game::ParticleShapeTexture;
    r.Constructor<>();
    r.Constructor<ZorvaEngine::ParticleSystem*>();
    r.Field("particles", &ParticleShapeTexture::particles);
    r.Field("textureName", &ParticleShapeTexture::textureName);
    r.Method("ClearTexture", &ParticleShapeTexture::ClearTexture);
    r.Method("IsInAtlas", &ParticleShapeTexture::IsInAtlas);
}

// The two button name formats are not registered, so through this table they cannot be changed
// from the constructor's values.
TARVIK_REGISTER(Game::ChapterMapView, Game::kGameImage, "Game", "ChapterMapView")
{
    using Game::ChapterMapView;
    r.Field("ChestViewAnnounced", &ChapterMapView::ChestViewAnnounced);
    r.Field("AnchorAnnounced", &ChapterMapView::AnchorAnnounced);
    r.Field("LevelButtonAnnounced", &ChapterMapView::LevelButtonAnnounced);
    r.Field("chapterInfo", &ChapterMapView::chapterInfo);
    r.Field("pathNodes", &ChapterMapView::pathNodes);
    r.Field("pathParticles", &ChapterMapView::pathParticles);
    r.Field("levelButtonParent", &ChapterMapView::levelButtonParent);
    r.Field("levelPlaceholders", &ChapterMapView::levelPlaceholders);
    r.Field("levelButtons", &ChapterMapView::levelButtons);
    r.Field("chestViews", &ChapterMapView::chestViews);
    r.Field("homeAnchor", &ChapterMapView::homeAnchor);
    r.Field("secondAnchor", &ChapterMapView::secondAnchor);
    r.Field("soundBank", &ChapterMapView::soundBank);
    r.Field("revealCurve", &ChapterMapView::revealCurve);
    r.Method("PrepareContents", &ChapterMapView::PrepareContents);
    r.Method("SpawnLevelButtons", &ChapterMapView::SpawnLevelButtons);
    r.Method("AnnounceContents", &ChapterMapView::AnnounceContents);
    r.Method("GetAnchors", &ChapterMapView::GetAnchors);
    r.Method("LoadSoundBank", &ChapterMapView::LoadSoundBank);
    r.Method("GetPathProgress", &ChapterMapView::GetPathProgress);
    r.Method("SetProgress", &ChapterMapView::SetProgress);
    r.Method("CreateRevealRoutine", &ChapterMapView::CreateRevealRoutine);
}
