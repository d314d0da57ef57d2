/*
 * Runs the views of board units in two modes: bound to an engine object, where calls drive a
 * transform, a skeleton, tweens and child views, or headless, where the view keeps its state and
 * its journal without one. Many methods write their journal line first and turn to the engine only
 * when get_IsHeadless says no. ElementView adds queued moves, an attack look, and idle and
 * attention loops that generation counters end. Clips that complete freeze the skeleton until a
 * later play wakes it. Pooled views pass through OnReuse, which has to undo what the earlier use
 * left in fields, routines and skeleton.
 */
#include "game/views/UnitViews.h"

#include "game/board/ui/BoardSignals.h"
#include "game/board/ui/PathMover.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/MissionHandlers.h"
#include "game/util/GameImage.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/pieces/BarView.h"
#include "game/views/pieces/SwipeTracker.h"
#include "game/views/units/BoardUnitContract.h"
#include "game/views/units/StaticUnitView.h"

#include "packages/ui/EventSystem/EventData.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "game/boot/profile/SharedConstants.h"
#include "game/meta/services/GameAudioManager.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector4.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/TypeOf.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <type_traits>

using namespace Game;

namespace
{
// A journal line built in one reused buffer, so that a line costs one allocation (its stored copy): views
// note every move of a played level. Numbers read as %g and %d would print them. Whether the journal is on is
// read once per line: with it off (a level played for its result alone) a line builds nothing.
class Line
{
public:
    // Starts the line with the view's name and a space. The buffer is shared by all lines, so one
    // line has to be committed before the next is begun; the `Commit(Line(Name) << ...)` form used
    // below does this within one expression.
    explicit Line(Tarvik::String* name) : m_On(UnitView::Journalling())
    {
        if (!m_On)
            return;
        Text().clear();
        *this << name << " ";
    }
    Line& operator<<(const char* text)
    {
        if (m_On)
            Text().append(text);
        return *this;
    }
    Line& operator<<(const std::string& text)
    {
        if (m_On)
            Text().append(text);
        return *this;
    }
    Line& operator<<(int32_t value)
    {
        if (!m_On)
            return *this;
        // The longest value, -2147483648, takes 11 characters, so 16 are enough and the result's
        // error code needs no test.
        char digits[16];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
        Text().append(digits, end.ptr);
        return *this;
    }
    Line& operator<<(float value)
    {
        if (!m_On)
            return *this;
        // Six significant digits at most, as %g gives: 0.5 reads 0.5 and 1234567 reads
        // 1.23457e+06. The longest such text stays well below 32 characters.
        char digits[32];
        const std::to_chars_result end =
            std::to_chars(digits, digits + sizeof(digits), static_cast<double>(value), std::chars_format::general, 6);
        Text().append(digits, end.ptr);
        return *this;
    }
    Line& operator<<(Tarvik::String* text)
    {
        if (!m_On)
            return *this;
        const Tarvik::String* s = Tarvik::Ref<Tarvik::String>(text).operator->();
        std::string& line = Text();
        const std::size_t at = line.size();
        // Room for the worst case first: a UTF-16 unit needs at most 3 bytes in UTF-8, and a
        // surrogate pair 4 bytes for its two units, so 4 per unit cannot overflow. The second
        // resize cuts the line back to the bytes really written.
        line.resize(at + 4 * static_cast<std::size_t>(s->Length()));
        line.resize(at + Tarvik::Utf16ToUtf8(s->Chars(), static_cast<std::size_t>(s->Length()), line.data() + at));
        return *this;
    }
    bool On() const { return m_On; }
    static std::string& Text()
    {
        static std::string s_Text;
        return s_Text;
    }

private:
    bool m_On;
};

// Stores a copy and leaves the shared buffer its capacity, so later lines seldom need to grow it.
// A line begun with the journal off is dropped here, since the buffer still holds the text of some
// earlier line.
void Commit(const Line& line)
{
    if (line.On())
        Game::UnitView::Journal().emplace_back(Line::Text());
}
} // namespace

// Three lists of callbacks, one for each stage of an attack. They are made with the track, so
// Clear can empty them without a null test.
AttackTrack::AttackTrack()
    : Launch(Tarvik::New<Tarvik::List<Tarvik::Action<>*>>()), Hit(Tarvik::New<Tarvik::List<Tarvik::Action<>*>>()),
      Finish(Tarvik::New<Tarvik::List<Tarvik::Action<>*>>())
{
}

// Empties the lists but keeps them, so that references to the lists themselves stay good.
void AttackTrack::Clear()
{
    Launch->Clear();
    Hit->Clear();
    Finish->Clear();
}

namespace
{
// A headless view has no peer and never had one: checked references call it as a live object. Installed on
// the first view made, after the engine objects' own test (the class's is replaced in place).
bool IsDestroyedView(const Tarvik::Object* object)
{
    const auto* view = static_cast<const UnitView*>(object);
    // A null peer alone does not tell the cases apart: a headless view has one from the start, a
    // destroyed view lost its own. m_Bound stays set once a peer was seen, so null together with
    // m_Bound means destroyed.
    return view->m_CachedPtr == nullptr && view->m_Bound;
}
void InstallDestroyedTest()
{
    // The static's initialiser runs once, however many views are made, so the test is not
    // installed again on later constructions.
    static const bool s_Installed = []
    {
        Tarvik::SetDestroyedTest(UnitView::StaticClass(), &IsDestroyedView);
        return true;
    }();
    (void)s_Installed;
}
} // namespace

UnitView::UnitView() : Name(Tarvik::String::New("view")), m_Key(Tarvik::String::New("view"))
{
    Construct();
}

UnitView::UnitView(const char* name) : Name(Tarvik::String::New(name)), m_Key(Tarvik::String::New(name))
{
    Construct();
}

// The checked reference tests the name before it is stored as Name; m_Key takes the same string,
// so name and key start out equal.
UnitView::UnitView(Tarvik::String* name) : Name(Tarvik::Ref<Tarvik::String>(name).operator->()), m_Key(name)
{
    Construct();
}

uint64_t UnitView::s_PlaceWrites = 0;

// Shared by the three constructors. The mover, the attachment cache and the routine list are made
// once here and live as long as the view: OnReuse empties them and never replaces them, so other
// methods use them without a null test.
void UnitView::Construct()
{
    InstallDestroyedTest();
    NotePlaceWrite();
    // Strings never change: every view shares these two (statics, which the collector scans).
    static Tarvik::String* const s_SpecialIdleName = Tarvik::String::New(kSpecialIdleName);
    static Tarvik::String* const s_BasePath = EffectPath(kEffectsFolder, kBasePathName);
    specialIdleName = s_SpecialIdleName;
    basePath = s_BasePath;
    mover = Tarvik::New<PathMover>(this);
    attachments = Tarvik::New<ChildViewCache>(this);
    idleRoutines = Tarvik::New<Tarvik::List<ZorvaEngine::Coroutine*>>();
}

Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* UnitView::s_UnitPrefabs = nullptr;
Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* UnitView::s_SpritePrefabs = nullptr;

namespace
{
// The prefabs loaded for views of class T by path, a missing prefab (null) included.
template <class T> Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* LoadedPrefabs()
{
    Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>*& prefabs =
        std::is_same_v<T, UnitView> ? UnitView::s_UnitPrefabs : UnitView::s_SpritePrefabs;
    if (prefabs == nullptr)
        prefabs = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>>();
    return prefabs;
}

// A copy of the path's prefab, named by the key, where the resources hold one whose view is a T of any kind
// (cells, the backdrop and units carry other views than elements); null otherwise. Loaded once per path, a
// missing prefab included.
template <class T> T* CopyOfPrefab(Tarvik::String* key)
{
    // With prefabs switched off nothing is loaded or remembered, and the Make functions fall back
    // to plain headless views.
    if (!ElementView::FromPrefabs())
        return nullptr;
    Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* prefabs = LoadedPrefabs<T>();
    ZorvaEngine::Object* prefab = nullptr;
    // TryGetValue is true for a remembered null too, so a path without a prefab asks the resources
    // just once.
    if (!prefabs->TryGetValue(key, prefab))
    {
        prefab = ZorvaEngine::Resources::Load(key, Tarvik::TypeOf<T>());
        prefabs->Set(key, prefab);
    }
    // The engine's own test, not a comparison with null: it also turns away a remembered prefab
    // that has been destroyed since.
    if (!ZorvaEngine::Object::op_Implicit(prefab))
        return nullptr;
    return Tarvik::As<T>(ZorvaEngine::Object::Instantiate(prefab));
}

// Unlike the sprite twin, a unit copy is named at once, so that its journal lines carry the key
// and not the name the copy was constructed with.
UnitView* CopyOfUnitPrefab(Tarvik::String* key)
{
    UnitView* view = CopyOfPrefab<UnitView>(key);
    if (view != nullptr)
        view->Name = key;
    return view;
}
} // namespace

// Finds the prefab a view was copied from, so that OnReuse can bring the view back to it. Returns
// null for a null key, an unknown key, a path remembered as missing, a destroyed prefab and a
// prefab whose view is no UnitView; the view then keeps the look it has.
UnitView* UnitView::PrefabOf(Tarvik::String* key)
{
    // Loaded by this file's factories under the whole path, or by the registry's Create under the key.
    ZorvaEngine::Object* prefab = nullptr;
    if (key == nullptr ||
        (!LoadedPrefabs<UnitView>()->TryGetValue(key, prefab) && !ViewRegistry::TryGetPrefab(key, prefab)))
        return nullptr;
    return ZorvaEngine::Object::op_Implicit(prefab) ? Tarvik::As<UnitView>(prefab) : nullptr;
}

// Gives a copy of the key's prefab where there is one, otherwise a new view without an engine
// object, which is headless.
Tarvik::Object* UnitView::Make(Tarvik::String* key)
{
    if (UnitView* view = CopyOfUnitPrefab(key))
        return view;
    return Tarvik::New<UnitView>(key);
}

// One switch for the whole program, off at the start. It is handed out by reference, so that
// callers can both read and set it.
bool& ElementView::FromPrefabs()
{
    static bool s_On = false;
    return s_On;
}

// Tries three sources in turn: a unit prefab, a sprite prefab, then a plain headless element. The
// result may therefore be a StaticUnitView, which a caller has to allow for before it casts to
// ElementView.
Tarvik::Object* ElementView::Make(Tarvik::String* key)
{
    if (UnitView* view = CopyOfUnitPrefab(key))
        return view;
    // The sprite twin stands in an element's slot as well; its pool key becomes its name when spawned.
    if (StaticUnitView* view = CopyOfPrefab<StaticUnitView>(key))
        return view;
    return Tarvik::New<ElementView>(key);
}

std::vector<std::string>& UnitView::Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

bool UnitView::s_Journalling = false;

// For lines that are ready as one string. The caller has built that string even with the journal
// off, which is why lines with numbers are chained on a Line instead.
void UnitView::Note(const std::string& call)
{
    Commit(Line(Name) << call);
}

// Not a plain getter: the first call that finds a peer sets m_Bound for good. A view asked before
// its Awake is thus already known as bound, and a view whose peer is later destroyed does not turn
// headless.
bool UnitView::get_IsHeadless()
{
    if (m_CachedPtr != nullptr)
        m_Bound = true;
    return !m_Bound;
}

void UnitView::Awake()
{
    m_Bound = true;
}

Tarvik::String* UnitView::get_Key()
{
    return get_IsHeadless() ? m_Key : PooledView::get_Key();
}

// The key is kept in m_Key for bound views as well, because OnReuse looks up the prefab by that
// field.
void UnitView::set_Key(Tarvik::String* key)
{
    m_Key = key;
    if (!get_IsHeadless())
        PooledView::set_Key(key);
}

void UnitView::OnSpawn(int32_t argument)
{
    NotePlaceWrite();
    Commit(Line(Name) << "spawn " << argument);
    if (!get_IsHeadless())
        PooledView::OnSpawn(argument);
}

// Brings a pooled view back to the state of a fresh one. The m_Filled bits tell which helpers the
// last use touched, so a view that never had a health bar, a path or an idle routine skips those
// clean-ups.
void UnitView::OnReuse()
{
    if (!get_IsHeadless())
    {
        // The mover's paths and pauses go with the transform's tweens.
        PooledView::OnReuse();
        // Coroutines have to be stopped through the engine before the list is cleared; once the
        // list is empty there would be no handle left to stop them by.
        if (m_Filled & kFilledIdle)
            StopIdleRoutines();
        // Done before the fields below are reset: RestoreFrom works through the cached transform,
        // which is dropped at the end. It is a virtual step, so ElementView puts its own fields
        // back in the same call.
        if (UnitView* made = PrefabOf(m_Key))
            RestoreFrom(made);
    }
    if (m_Filled & kFilledIdle)
        idleRoutines->Clear();
    if (m_Filled & kFilledAttachments)
        attachments->ReleaseAll();
    healthBar = nullptr;
    if (m_Filled & kFilledMover)
        mover->Clear();
    // Only these three bits are cleared. The bit for queued moves is left for
    // ElementView::OnReuse, which tests it after this method returns. The cast is needed because ~
    // widens the value to int.
    m_Filled &= static_cast<uint8_t>(~(kFilledIdle | kFilledAttachments | kFilledMover));
    NotePlaceWrite();
    Point = ZorvaEngine::Vector2(0.0f, 0.0f);
    Scale = 1.0f;
    cell = ZorvaEngine::Vector2Int(0, 0);
    busy = false;
    data = nullptr;
    signals = nullptr;
    cachedTransform = nullptr;
}

// Copies from the prefab what play may have changed: kind, freeze setting, rotation, scale,
// skeleton settings and renderer sorting. Position is not copied, and neither is the material,
// which ElementView::OnReuse sets back itself.
void UnitView::RestoreFrom(UnitView* made)
{
    kind = made->kind;
    m_FreezeWhenIdle = made->m_FreezeWhenIdle;
    ZorvaEngine::Transform* own = get_CachedTransform();
    ZorvaEngine::Transform* theirs = Tarvik::Ref<ZorvaEngine::Transform>(made->get_transform()).operator->();
    own->set_localRotation(theirs->get_localRotation());
    own->set_localScale(theirs->get_localScale());
    // The prefab's own skeleton, not the cached look-up, which would write to the prefab.
    Zorva::Kits::Skeletons::SkeletonAnimation* source =
        ZorvaEngine::Object::op_Implicit(made->skeleton)
            ? made->skeleton
            : Tarvik::As<Zorva::Kits::Skeletons::SkeletonAnimation>(
                  made->GetComponentInChildren(Tarvik::TypeOf<Zorva::Kits::Skeletons::SkeletonAnimation>(), true));
    Zorva::Kits::Skeletons::SkeletonAnimation* target = get_Skeleton();
    // Without a skeleton on both sides there is nothing more to copy; kind, rotation and scale
    // have been restored by then.
    if (target == nullptr || !ZorvaEngine::Object::op_Implicit(source))
        return;
    // Pose, skin and tracks start afresh from the prefab's settings, as the copy's first initialisation did.
    target->AnimationName = source->AnimationName;
    target->initialSkinName = source->initialSkinName;
    target->loop = source->loop;
    target->timeScale = source->timeScale;
    target->freeze = source->freeze;
    target->set_enabled(source->get_enabled());
    // Forced, so that a skeleton already set up is built again. The settings above have to be in
    // place first, because this start takes them up.
    target->Initialize(true);
    ZorvaEngine::Renderer* drawn = get_SkeletonRenderer();
    ZorvaEngine::Renderer* shipped = source->GetComponent<ZorvaEngine::Renderer>();
    if (drawn != nullptr && ZorvaEngine::Object::op_Implicit(shipped))
    {
        drawn->set_enabled(shipped->get_enabled());
        drawn->set_sortingLayerName(shipped->get_sortingLayerName());
        drawn->set_sortingOrder(shipped->get_sortingOrder());
    }
}

// The flag reaches the journal through the int32_t overload, so it reads 1 or 0, not true or
// false.
void UnitView::OnActivate(bool active)
{
    Commit(Line(Name) << "activate " << active);
    if (!get_IsHeadless())
        PooledView::OnActivate(active);
}

void UnitView::SetParent(ZorvaEngine::Transform* parent)
{
    Commit(Line(Name) << "parent " << (parent == nullptr ? "none" : "set"));
    if (!get_IsHeadless())
        PooledView::SetParent(parent);
}

// Point is kept in both modes, so code that reads it need not ask the transform. The z goes to the
// journal and the transform but is not part of Point.
void UnitView::SetLocalPosition(ZorvaEngine::Vector3 position)
{
    Point = ZorvaEngine::Vector2(position.x, position.y);
    NotePlaceWrite();
    Commit(Line(Name) << "local " << position.x << " " << position.y << " " << position.z);
    if (!get_IsHeadless())
        PooledView::SetLocalPosition(position);
}

// The speed divides the time: 0.6 seconds at speed 2 become 0.3. A speed of zero or below leaves
// the seconds as they are, which also avoids a division by zero. Point is the target from the
// start, not the place on the way.
void UnitView::MoveTo(float x, float y, float seconds, float speed)
{
    Point = ZorvaEngine::Vector2(x, y);
    NotePlaceWrite();
    Commit(Line(Name) << "move " << x << " " << y << " " << seconds << " " << speed);
    if (!get_IsHeadless())
        MoveTo(nullptr, Point, speed > 0.0f ? seconds / speed : seconds);
}

// Journals the hit, then shows it on the health bar and plays the hit clip. A second value other
// than 0 makes the journal line critical. A fraction of about 1 means full health, so neither a
// bar nor a clip is shown.
void UnitView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    Commit(Line(Name) << "hit " << amount << (secondValue != 0 ? " critical " : " plain ") << healthFraction);
    if (get_IsHeadless() || ZorvaEngine::Mathf::Approximately(healthFraction, 1.0f))
        return;
    StartIdleRoutine();
    // The bar is made at the first hit that needs it and then reused; it has to exist before
    // ShowOnBar gets it.
    if (healthBar == nullptr)
        EnsureHealthBar();
    BoardUnitContract::ShowOnBar(healthBar, amount, secondValue, healthFraction);
    PlayAnimation(get_HitAnimationName(), false, false);
}

void UnitView::RemovePart(int32_t kind)
{
    Commit(Line(Name) << "remove " << kind);
}

void UnitView::ShowChild(Tarvik::String* path, ZorvaEngine::Vector3 offset)
{
    Commit(Line(Name) << "child " << path << " " << offset.y);
    if (get_IsHeadless())
        return;
    // Set before the child is made, so that OnReuse releases the attachments of this use.
    m_Filled |= kFilledAttachments;
    if (PooledView* child = ChildViewCache::GetOrCreate<PooledView>(attachments, path))
        child->SetLocalPosition(offset);
}

void UnitView::HideChild(Tarvik::String* path)
{
    Commit(Line(Name) << "unchild " << path);
    if (!get_IsHeadless())
        attachments->Detach(ViewRegistry::KeyOf(path));
}

void UnitView::FlyToMeter(float seconds)
{
    Commit(Line(Name) << "fly " << seconds);
}

// Plays a clip once on track 0. The restart flag does not change how the clip starts: it forces a
// frozen skeleton awake where AutoUnfreeze is off. Returns null for a headless view or one without
// a skeleton, after the journal line is written.
Zorva::Kits::Skeletons::SkeletonAnimation* ElementView::PlayAnimation(Tarvik::String* name, bool restart, float speed)
{
    Commit(Line(Name) << "play " << name << (restart ? " restart " : " ") << speed);
    Zorva::Kits::Skeletons::SkeletonAnimation* skeleton = get_Skeleton();
    if (skeleton == nullptr)
        return nullptr;
    // Without this step a frozen or disabled skeleton would take the clip but show no movement.
    if (AutoUnfreeze || restart)
    {
        skeleton->freeze = false;
        skeleton->set_enabled(true);
    }
    Zorva::Kits::Skeletons::TrackEntry* entry =
        Tarvik::Ref<Zorva::Kits::Skeletons::AnimationState>(skeleton->get_AnimationState())
            ->SetAnimation(0, name, false);
    // The delegate is made once and kept, so later plays allocate none. It is added to the entry
    // of this play, and each completed entry comes back through OnTrackComplete.
    if (m_TrackComplete == nullptr)
        m_TrackComplete =
            Tarvik::Action<Zorva::Kits::Skeletons::TrackEntry*>::Create(this, &ElementView::OnTrackComplete);
    if (entry != nullptr)
        entry->add_Complete(m_TrackComplete);
    // The speed belongs to the whole skeleton, not to the clip, and stays until the next play sets
    // another. Hence each play gives it, with 1 for normal speed.
    skeleton->timeScale = speed;
    return skeleton;
}

void ElementView::PlayBaseAnimation()
{
    PlayAnimation(Tarvik::String::New(kBaseAnimation), false, 1.0f);
}

namespace
{
void RunFreezeCheck(Tarvik::Object* state);
}

void ElementView::OnTrackComplete(Zorva::Kits::Skeletons::TrackEntry* entry)
{
    // After the frame: a clip started later in it keeps the skeleton running.
    auto* pair = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
    pair->Add(this);
    pair->Add(entry);
    Tarvik::SynchronizationContext* context = Tarvik::SynchronizationContext::get_Current();
    static Tarvik::SendOrPostCallback* const s_Check =
        Tarvik::SendOrPostCallbackBase::Create<Tarvik::SendOrPostCallback>(&RunFreezeCheck);
    // Without a context there is nothing to wait on, and the check runs at once, inside the
    // completion callback.
    if (context != nullptr)
        context->Post(s_Check, pair);
    else
        RunFreezeCheck(pair);
}

namespace
{
void RunFreezeCheck(Tarvik::Object* state)
{
    auto* pair = Tarvik::Cast<Tarvik::List<Tarvik::Object*>>(state);
    // The view must be there, so it is cast hard. The entry may be null, and then
    // FreezeIfStillCurrent finds no name and leaves the skeleton running.
    Tarvik::Cast<ElementView>((*pair)[0])
        ->FreezeIfStillCurrent(Tarvik::As<Zorva::Kits::Skeletons::TrackEntry>((*pair)[1]));
}

Tarvik::String* AnimationNameOf(Zorva::Kits::Skeletons::TrackEntry* entry)
{
    Zorva::Kits::Skeletons::Animation* animation = entry != nullptr ? entry->get_Animation() : nullptr;
    return animation != nullptr ? animation->get_Name() : nullptr;
}
} // namespace

// Stops the skeleton if the clip that ended is still the one on track 0. The two are matched by
// clip name, and a missing name on either side counts as no match, so an unclear case leaves the
// skeleton running.
void ElementView::FreezeIfStillCurrent(Zorva::Kits::Skeletons::TrackEntry* entry)
{
    Zorva::Kits::Skeletons::SkeletonAnimation* skeleton = get_Skeleton();
    if (skeleton == nullptr)
        return;
    Tarvik::String* done = AnimationNameOf(entry);
    Tarvik::String* current = AnimationNameOf(
        Tarvik::Ref<Zorva::Kits::Skeletons::AnimationState>(skeleton->get_AnimationState())->GetCurrent(0));
    if (done == nullptr || current == nullptr || !Tarvik::String::Equals(done, current))
        return;
    skeleton->freeze = true;
    skeleton->set_enabled(false);
}

// Finds the skeleton on first use and again if the cached one was destroyed. Callers may test the
// result against plain null, because a destroyed or missing component is stored as a real null
// here. It is null for a headless view in any case.
Zorva::Kits::Skeletons::SkeletonAnimation* UnitView::get_Skeleton()
{
    if (get_IsHeadless())
        return nullptr;
    if (!ZorvaEngine::Object::op_Implicit(skeleton))
    {
        skeleton = GetComponentInChildren<Zorva::Kits::Skeletons::SkeletonAnimation>();
        if (ZorvaEngine::Object::op_Implicit(skeleton))
            skeleton->singleSubmesh = false;
        else
            skeleton = nullptr;
    }
    return skeleton;
}

// Rests on get_Skeleton, so it is null for a headless view too. A renderer destroyed in the
// meantime is looked up anew on the next call.
ZorvaEngine::Renderer* UnitView::get_SkeletonRenderer()
{
    Zorva::Kits::Skeletons::SkeletonAnimation* found = get_Skeleton();
    if (found == nullptr)
        return nullptr;
    if (!ZorvaEngine::Object::op_Implicit(skeletonRenderer))
    {
        skeletonRenderer = found->GetComponent<ZorvaEngine::Renderer>();
        if (!ZorvaEngine::Object::op_Implicit(skeletonRenderer))
            skeletonRenderer = nullptr;
    }
    return skeletonRenderer;
}

namespace
{
Zorva::Kits::Skeletons::Bone* FindBone(Zorva::Kits::Skeletons::SkeletonAnimation* skeleton, const char* name)
{
    Zorva::Kits::Skeletons::Skeleton* pose = skeleton != nullptr ? skeleton->get_Skeleton() : nullptr;
    return pose != nullptr ? pose->FindBone(std::string_view(name)) : nullptr;
}
} // namespace

// The bone is remembered once found; a failed search is tried again on the next call. OnReuse
// forgets it, because the skeleton may have been built again and the old bone would belong to the
// old pose.
Zorva::Kits::Skeletons::Bone* ElementView::get_AimBone()
{
    if (m_AimBone == nullptr)
        m_AimBone = FindBone(get_Skeleton(), kAimBone);
    return m_AimBone;
}

Zorva::Kits::Skeletons::Bone* ElementView::get_EffectBone()
{
    if (m_EffectBone == nullptr)
        m_EffectBone = FindBone(get_Skeleton(), kEffectBone);
    return m_EffectBone;
}

// Takes back the offset that Attack gave the aim bone. Does nothing without a skeleton or without
// such a bone.
void ElementView::ResetAim()
{
    if (Zorva::Kits::Skeletons::Bone* aim = get_AimBone())
    {
        aim->set_X(0);
        aim->set_Y(0);
    }
}

// A material that is null or destroyed is ignored, so a view with no material assigned keeps the
// one it has.
void ElementView::SetSkeletonMaterial(ZorvaEngine::Material* material)
{
    ZorvaEngine::Renderer* renderer = get_SkeletonRenderer();
    if (renderer != nullptr && ZorvaEngine::Object::op_Implicit(material))
        renderer->set_sharedMaterial(material);
}

// The loop that StartIdle runs; MovingElementView puts its own in this place. A headless view gets
// a finished task, so no timer ever waits on it.
Tarvik::Task* ElementView::IdleRoutine()
{
    if (get_IsHeadless())
        return Tarvik::Task::get_CompletedTask();
    return BaseIdle(m_IdleGeneration);
}

void ElementView::StartIdle()
{
    Attacking = false;
    ResetAim();
    // Raised first, so that a loop already waiting sees a newer number when it wakes and ends. Two
    // calls in a row thus leave one BaseIdle loop running, not two.
    ++m_IdleGeneration;
    m_Idle = IdleRoutine();
}

// The generation is taken by value at the start and compared with the field after each wait.
// Ending a loop therefore takes effect when its current delay runs out, not at once. The first
// wait, at least 5 seconds and random beyond that, keeps views shown together from moving in step.
Tarvik::Async<> ElementView::BaseIdle(int32_t generation)
{
    constexpr int32_t kSecond = 1000;
    co_await Tarvik::Task::Delay((5 + ZorvaEngine::Random::Range(0, 10)) * kSecond);
    // A view destroyed while the routine waited (its scene unloaded) plays nothing more.
    while (generation == m_IdleGeneration && ZorvaEngine::Object::op_Implicit(this) && !Attacking && !Moving &&
           !Attention)
    {
        const int32_t variant = ZorvaEngine::Random::Range(1, get_IdleVariantCount());
        PlayAnimation(Tarvik::String::New(std::string(kElementIdlePrefix) + std::to_string(variant)), false, 1.0f);
        co_await Tarvik::Task::Delay((5 + ZorvaEngine::Random::Range(0, 25)) * kSecond);
    }
}

// Starts the loop that draws the player's eye. While Attention is set, an idle loop that wakes
// ends itself, so the two do not play over each other. A second call replaces the first loop
// through the new generation.
void ElementView::StartAttention()
{
    Attention = true;
    ++m_AttentionGeneration;
    m_AttentionTask = AttentionRoutine(m_AttentionGeneration);
}

// Clears the flag and also raises the number: a quick stop and start would set the flag again
// before the old loop wakes, and only the number then tells it to end. An idle loop that ended in
// the meantime comes back only with the next StartIdle.
void ElementView::StopAttention()
{
    Attention = false;
    ++m_AttentionGeneration;
}

// Plays at 5, 12, 19 seconds and so on: a wait of 5 before the clip and of 2 after it. The state
// is tested again after the long wait, so that a stop during it plays nothing.
Tarvik::Async<> ElementView::AttentionRoutine(int32_t generation)
{
    while (Attention && generation == m_AttentionGeneration)
    {
        co_await Tarvik::Task::Delay(5000);
        if (!Attention || generation != m_AttentionGeneration)
            break;
        PlayAnimation(Tarvik::String::New(kAttentionAnimation), false, 1.0f);
        co_await Tarvik::Task::Delay(2000);
    }
}

void ElementView::OnReuse()
{
    // Needs the Attacking flag, which is cleared further down, and the live renderer. The material
    // has to be set here because RestoreFrom does not copy it.
    if (Attacking && !get_IsHeadless())
    {
        // Out of the attack's look, as a retired view is.
        if (ZorvaEngine::Object::op_Implicit(SelectionMarker))
            SelectionMarker->SetActive(false);
        SetSkeletonMaterial(DefaultMaterial);
        SetSorting(Tarvik::String::New(kNormalSortingLayer), 0);
    }
    UnitView::OnReuse();
    // The field is tested, not get_Attached, which would make a group just to empty it.
    if (Attached != nullptr)
        Attached->ReleaseAll();
    Model = nullptr;
    Swipe = nullptr;
    IdleAllowed = true;
    Leaving = false;
    Moving = false;
    Animating = false;
    GridPosition = ZorvaEngine::Vector2Int(0, 0);
    Position = ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f);
    if (m_Filled & kFilledMoves)
        ClearMoves();
    Tag = 0;
    Attention = false;
    Attacking = false;
    // The bones and the callback of the earlier use go, while the delegates for completed tracks
    // and ended moves stay: they point to this view and serve the next use unchanged.
    m_AimBone = nullptr;
    m_EffectBone = nullptr;
    m_MoveDone = nullptr;
    m_Idle = nullptr;
    m_AttentionTask = nullptr;
    // Never back to 0: a routine of the earlier use would wake at a generation it saw.
    ++m_IdleGeneration;
    ++m_AttentionGeneration;
    m_Retired = false;
}

// Adds the element's own settings to the base's. A prefab whose view is a plain UnitView has none,
// so the element keeps its values.
void ElementView::RestoreFrom(UnitView* made)
{
    UnitView::RestoreFrom(made);
    auto* element = Tarvik::As<ElementView>(made);
    if (element == nullptr)
        return;
    AutoUnfreeze = element->AutoUnfreeze;
    if (ZorvaEngine::Object::op_Implicit(SelectionMarker) && ZorvaEngine::Object::op_Implicit(element->SelectionMarker))
        SelectionMarker->SetActive(element->SelectionMarker->get_activeSelf());
}

void ElementView::OnShown()
{
    ResumeIdle();
}

// Only the number changes: the waiting idle loop ends at its next wake, and OnShown starts a new
// one.
void ElementView::OnHidden()
{
    ++m_IdleGeneration;
}

// Starts idling where there is something to see: not for a parked (retired), headless or inactive
// view, nor for one without a skeleton. MoveEnded comes through here as well, so a move that ends
// on a hidden view starts no loop.
void ElementView::ResumeIdle()
{
    if (m_Retired || get_IsHeadless() || !Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->get_activeSelf() ||
        get_Skeleton() == nullptr)
        return;
    StartIdle();
}

void ElementView::Attack(ZorvaEngine::Vector3 target, float timeScale)
{
    Commit(Line(Name) << "attack " << target.x << " " << target.y << " " << timeScale);
    if (get_IsHeadless())
        return;
    if (ZorvaEngine::Object::op_Implicit(SelectionMarker))
        SelectionMarker->SetActive(true);
    Attacking = true;
    // Ends the idle loop as well as setting Attacking, so the old loop stays ended even if the
    // attack is over before it wakes.
    ++m_IdleGeneration;
    SetSkeletonMaterial(AttackMaterial);
    Zorva::Kits::Skeletons::SkeletonAnimation* skeleton = get_Skeleton();
    if (Zorva::Kits::Skeletons::Bone* aim = get_AimBone())
    {
        const ZorvaEngine::Vector3 at = get_CachedTransform()->get_position();
        const ZorvaEngine::Vector3 local = skeleton->get_transform()->get_localPosition();
        // The bone is placed relative to the skeleton, so the view's place and the skeleton's
        // offset within it are taken off. With the target at x 5, the view at 2 and the skeleton
        // at 0.5, the bone goes to 2.5. The sum takes view and skeleton as neither turned nor
        // scaled.
        aim->set_X(target.x - at.x - local.x);
        aim->set_Y(target.y - at.y - local.y);
    }
    // The clip name starts with the kind's number: kind 4 plays "4" followed by the suffix.
    PlayAnimation(Tarvik::String::New(std::to_string(kind) + kAttackAnimationSuffix), false, timeScale);
    SetSorting(Tarvik::String::New(kAttackSortingLayer), kAttackSortingOrder);
    GameAudioManager::PlaySound(SoundNames::RandomUnitSound(), 0, ZorvaEngine::Random::Range(0.6f, 1.0f));
}

// Takes a view off the board without destroying it: it leaves its effect, drops the attack look,
// attachments and moves, and waits parked. Setup clears m_Retired and so brings it back into use.
void ElementView::Retire()
{
    Commit(Line(Name) << "retire");
    if (get_IsHeadless())
        return;
    if (ZorvaEngine::Object::op_Implicit(SelectionMarker))
        SelectionMarker->SetActive(false);
    // Kinds 3 to 5 leave their effect where they stand, the others at their effect bone; without one, at
    // the view.
    ZorvaEngine::Vector3 point = get_CachedTransform()->get_position();
    Zorva::Kits::Skeletons::Bone* effect = get_EffectBone();
    if ((kind < 3 || kind > 5) && effect != nullptr)
        point = get_Skeleton()->get_transform()->TransformPoint(
            ZorvaEngine::Vector3(effect->get_WorldX(), effect->get_WorldY(), 0));
    SpawnRetireEffect(point);
    SetSkeletonMaterial(DefaultMaterial);
    ++m_IdleGeneration;
    SetSorting(Tarvik::String::New(kNormalSortingLayer), 0);
    if (Attached != nullptr)
        Attached->ReleaseAll();
    ClearMoves();
    // At a hundred times the speed a 2-second base clip is over in 0.02 seconds: the view is
    // quickly back in its base pose, and the completed clip then freezes it. The restart flag
    // wakes a skeleton that is frozen already.
    PlayAnimation(Tarvik::String::New(kBaseAnimation), true, 100.0f);
    // Calls the base method by name, so the parking place goes into neither Position, Point nor
    // the journal.
    PooledView::SetPosition(ZorvaEngine::Vector3(kParked, kParked, kParked));
    // Set before the view is activated, because ResumeIdle turns back on this flag; a parked view
    // must not start to idle.
    m_Retired = true;
    SetActive(true);
}

void ElementView::SpawnRetireEffect(ZorvaEngine::Vector3 point)
{
    auto* view = ViewRegistry::Create<PooledView>(Tarvik::String::New(kRetireEffect), 1);
    Tarvik::Ref<PooledView>(view)->SetPosition(point);
}

void ElementView::StopMove()
{
    Moving = false;
    Note("stop");
}

// The y is used as z as well, so that depth follows the row on the board: (1.5, 2) is placed at
// (1.5, 2, 2).
void UnitView::PlaceAt(float x, float y)
{
    Point = ZorvaEngine::Vector2(x, y);
    NotePlaceWrite();
    Commit(Line(Name) << "place " << x << " " << y);
    if (!get_IsHeadless())
        PooledView::SetPosition(ZorvaEngine::Vector3(x, y, y));
}

void ElementView::NoteGridPosition()
{
    Commit(Line(Name) << "grid " << GridPosition.m_X << " " << GridPosition.m_Y);
}

namespace
{
// The posted state is the callback itself, so nothing needs to be wrapped.
void RunDone(Tarvik::Object* done)
{
    Tarvik::Cast<Tarvik::Action<>>(done)->Invoke();
}
} // namespace

void ElementView::SetIdleAllowed(bool allowed)
{
    IdleAllowed = allowed;
    Commit(Line(Name) << "idle " << (allowed ? "on" : "off"));
}

// Prepares a view for a piece: back in use, with the default material and a level aim. The data
// has to be a boxed int32_t holding the kind; another boxed type does not unbox.
void ElementView::Setup(Tarvik::Object* data)
{
    Commit(Line(Name) << "setup " << (data != nullptr ? "data" : "none"));
    if (get_IsHeadless())
        return;
    m_Retired = false;
    // A plain piece has no state to show: its view keeps the kind it has.
    if (data != nullptr)
        kind = Tarvik::Unbox<int32_t>(data);
    SetSkeletonMaterial(DefaultMaterial);
    ResetAim();
}

// This and the short methods after it that only journal need no headless test, as they do not
// touch the engine.
void ElementView::ShowHint(ZorvaEngine::Vector2Int direction)
{
    Commit(Line(Name) << "hint " << direction.m_X << " " << direction.m_Y);
}

void ElementView::HideHint()
{
    Note("unhint");
}

void ElementView::AttachLook(Tarvik::String* name)
{
    Commit(Line(Name) << "look " << name);
}

void ElementView::Jump(ZorvaEngine::Vector2 point, float seconds, float height)
{
    Point = point;
    NotePlaceWrite();
    Commit(Line(Name) << "jump " << point.x << " " << point.y << " " << seconds << " " << height);
}

void ElementView::Detach()
{
    Note("detach");
}

void ElementView::ShowState(const char* what, int32_t value)
{
    Commit(Line(Name) << what << " " << value);
}

void ElementView::PlayAction()
{
    Note("action");
}

void ElementView::PlayShot(ZorvaEngine::Vector2 target, float seconds, float scale)
{
    Commit(Line(Name) << "shot " << target.x << " " << target.y << " " << seconds << " " << scale);
}

void ElementView::SetFill(float ratio)
{
    Commit(Line(Name) << "fill " << ratio);
}

// A bound view answers with its transform's real place, so during a move this differs from the
// Position field, which holds the target already. A headless view has only the field.
ZorvaEngine::Vector3 ElementView::get_Position()
{
    return get_IsHeadless() ? Position : PooledView::get_Position();
}

void ElementView::SetPosition(ZorvaEngine::Vector3 position)
{
    Position = ZorvaEngine::Vector3(position.x, position.y, position.y);
    Point = ZorvaEngine::Vector2(position.x, position.y);
    NotePlaceWrite();
    Commit(Line(Name) << "position " << Position.x << " " << Position.y << " " << Position.z);
    if (!get_IsHeadless())
        PooledView::SetPosition(position);
}

void ElementView::MoveTo(float x, float y, float seconds, float speed)
{
    UnitView::MoveTo(x, y, seconds, speed);
    if (!get_IsHeadless())
        MoveTo(nullptr, ZorvaEngine::Vector2(x, y), speed > 0.0f ? seconds / speed : seconds);
}

// Moves the view and calls done on arrival. Position and Point name the target at once in both
// modes, so the board's logic sees the same values whether or not anything is drawn.
void ElementView::MoveTo(Tarvik::Action<>* done, ZorvaEngine::Vector2 point, float seconds)
{
    Commit(Line(Name) << "tween " << point.x << " " << point.y << " " << seconds);
    Position = ZorvaEngine::Vector3(point.x, point.y, point.y);
    Point = point;
    NotePlaceWrite();
    if (!get_IsHeadless())
    {
        // The transform moves over the seconds; the callback runs when it arrives.
        m_MoveDone = done;
        if (m_MoveEnded == nullptr)
            m_MoveEnded = Tarvik::Action<>::Create(this, &ElementView::MoveEnded);
        // Set before the clip starts and cleared in MoveEnded; BaseIdle ends when it wakes and
        // finds it set.
        Moving = true;
        Zorva::Kits::TweenKit::Move(get_CachedTransform(), Position, seconds)->OnComplete(m_MoveEnded);
        PlayBaseAnimation();
        return;
    }
    if (done == nullptr)
        return;
    // A headless move takes no time, but done is posted and not called here, so that the caller
    // finishes its own step first. Only without a context does it run inside this call.
    Tarvik::SynchronizationContext* context = Tarvik::SynchronizationContext::get_Current();
    static Tarvik::SendOrPostCallback* const s_RunDone =
        Tarvik::SendOrPostCallbackBase::Create<Tarvik::SendOrPostCallback>(&RunDone);
    if (context != nullptr)
        context->Post(s_RunDone, done);
    else
        done->Invoke();
}

// Adds a leg to the overflow list, for a queue whose kInlineMoves places in m_Moves are taken. It
// has to be called with those filled: MovePointAt finds leg i of the list at i - kInlineMoves, and
// with an empty queue the look-up of the last point throws.
void ElementView::EnqueueMorePast(ZorvaEngine::Vector2 point, float seconds)
{
    const ZorvaEngine::Vector3 target(point.x, point.y, point.y);
    const int32_t count = m_MoveCount;
    // A leg that ends where the queue ends already is dropped along with its seconds, so it adds
    // nothing to the path's time.
    if (MovePointAt(count - 1) == target)
        return;
    NotePlaceWrite();
    m_Filled |= kFilledMoves;
    // Summed in double as milliseconds: a leg of 0.25 seconds adds 250.
    m_QueuedMillis += static_cast<double>(seconds) * 1000.0;
    if (MoreMoves == nullptr)
        MoreMoves = Tarvik::New<Tarvik::List<ZorvaEngine::Vector4>>();
    // One vector holds a whole leg: the point in x, y and z, the seconds in w.
    MoreMoves->Add(ZorvaEngine::Vector4(target.x, target.y, target.z, seconds));
    m_MoveCount = count + 1;
}

ZorvaEngine::Vector3 ElementView::MovePointAt(int32_t index) const
{
    // The unsigned comparison covers both ends: -1 becomes 4294967295 and fails like an index that
    // is too large.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_MoveCount))
        Tarvik::detail::ThrowArgumentOutOfRange("index");
    if (index < kInlineMoves)
        return m_Moves[index].point;
    const ZorvaEngine::Vector4 leg = (*MoreMoves)[index - kInlineMoves];
    return ZorvaEngine::Vector3(leg.x, leg.y, leg.z);
}

float ElementView::MoveSecondsAt(int32_t index) const
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_MoveCount))
        Tarvik::detail::ThrowArgumentOutOfRange("index");
    return index < kInlineMoves ? m_Moves[index].seconds : (*MoreMoves)[index - kInlineMoves].w;
}

// Plays the queued legs one after another as a single path. An empty queue leaves only a journal
// line. A headless view goes straight to the last point through SetPosition, which adds a journal
// line of its own.
void ElementView::PlayMoves()
{
    const int32_t count = m_MoveCount;
    Commit(Line(Name) << "path " << count << " " << QueuedMillis());
    if (count == 0)
        return;
    if (get_IsHeadless())
    {
        SetPosition(MovePointAt(count - 1));
        return;
    }
    NotePlaceWrite();
    // Headed for the path's end from now on, as a single move's view is for its target: the next settle pass and
    // the strikes read the point.
    Position = MovePointAt(count - 1);
    Point = ZorvaEngine::Vector2(Position.x, Position.y);
    // The queue as one path, each leg over its own seconds.
    Zorva::Kits::Sequence* path = Zorva::Kits::TweenKit::NewSequence();
    for (int32_t i = 0; i < count; ++i)
        path->Append(Zorva::Kits::TweenKit::Move(get_CachedTransform(), MovePointAt(i), MoveSecondsAt(i)));
    if (m_MoveEnded == nullptr)
        m_MoveEnded = Tarvik::Action<>::Create(this, &ElementView::MoveEnded);
    // A path has no callback of its own; one left by an earlier single move must not run when the
    // path ends.
    m_MoveDone = nullptr;
    Moving = true;
    // The transform's tween as a whole: killing the transform's tweens ends the path and its callback.
    path->SetTarget(get_CachedTransform());
    path->OnComplete(m_MoveEnded);
}

// Ends both a single move and a path. Moving is cleared first, or the idle loop started here could
// still find it set.
void ElementView::MoveEnded()
{
    Moving = false;
    ResumeIdle();
    Tarvik::Action<>* done = m_MoveDone;
    // Taken out of the field before the call: the callback may start the next move, and clearing
    // the field afterwards would lose that move's callback.
    m_MoveDone = nullptr;
    if (done != nullptr)
        done->Invoke();
}

// Needs the list to exist. EnqueueMorePast makes it on first use, and it is kept after that, so
// later paths reuse its storage.
void ElementView::ClearMoreMoves()
{
    MoreMoves->Clear();
}

void MovingElementView::PlayReaction()
{
    PlayAnimation(Tarvik::String::New(kReactionClip), false, 1.0f);
}

// Leaving stays set after the clip; in this code only OnReuse clears it.
void MovingElementView::PlayExit()
{
    Leaving = true;
    PlayAnimation(Tarvik::String::New(kExitClip), false, 1.0f);
}

Tarvik::Task* MovingElementView::IdleRoutine()
{
    return Idle();
}

// Takes the place of BaseIdle for moving pieces. The loop ends when it wakes and finds the view
// busy. A held piece goes on looping without playing, so it idles again once IdleAllowed is back
// on.
Tarvik::Async<> MovingElementView::Idle()
{
    constexpr int32_t kSecond = 1000;
    co_await Tarvik::Task::Delay((ZorvaEngine::Random::Range(0, 10) + 5) * kSecond);
    while (!get_IsBusy())
    {
        const int32_t variant = ZorvaEngine::Random::Range(1, 4);
        if (IdleAllowed) // a held piece keeps still but draws the same numbers
            PlayAnimation(Tarvik::String::New(std::string(kIdleClip) + std::to_string(variant)), false, 1.0f);
        co_await Tarvik::Task::Delay((ZorvaEngine::Random::Range(0, 10) + 5) * kSecond);
    }
}

// Joins the two with a slash, and makes a new string on each call.
Tarvik::String* UnitView::EffectPath(const char* folder, const char* name)
{
    return Tarvik::String::New(std::string(folder) + "/" + name);
}

float UnitView::RandomSoundVolume()
{
    return UnitColors::RandomScale();
}

// Plays a clip on track 0, looping if asked, and returns its entry. A view that freezes when idle
// is always woken first; for others wake has to be asked for. It expects a skeleton, so callers
// rule out headless views beforehand, as ShowHit does.
Zorva::Kits::Skeletons::TrackEntry* UnitView::PlayAnimation(Tarvik::String* name, bool wake, bool loop)
{
    Tarvik::Ref<Zorva::Kits::Skeletons::SkeletonAnimation> component(get_Skeleton());
    if (m_FreezeWhenIdle || wake)
    {
        component->freeze = false;
        component->set_enabled(true);
    }
    Zorva::Kits::Skeletons::TrackEntry* entry =
        Tarvik::Ref<Zorva::Kits::Skeletons::AnimationState>(component->get_AnimationState())
            ->SetAnimation(0, name, loop);
    if (m_AnimationComplete == nullptr)
        m_AnimationComplete =
            Tarvik::Action<Zorva::Kits::Skeletons::TrackEntry*>::Create(this, &UnitView::AnimationCompleted);
    Tarvik::Ref<Zorva::Kits::Skeletons::TrackEntry>(entry)->add_Complete(m_AnimationComplete);
    return entry;
}

// Null stands for three cases alike: no skeleton, nothing on track 0, and a track without a clip.
Tarvik::String* UnitView::CurrentAnimationName()
{
    Zorva::Kits::Skeletons::SkeletonAnimation* component = get_Skeleton();
    if (component == nullptr)
        return nullptr;
    return AnimationNameOf(
        Tarvik::Ref<Zorva::Kits::Skeletons::AnimationState>(component->get_AnimationState())->GetCurrent(0));
}

// Freezes the skeleton once a one-shot clip is over. A looping clip, or another clip that has
// taken the track since, keeps it running. Disabling the component is also what IdleVariations
// waits for before it plays its next variant.
void UnitView::OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry)
{
    Tarvik::Ref<Zorva::Kits::Skeletons::SkeletonAnimation> component(get_Skeleton());
    Zorva::Kits::Skeletons::TrackEntry* current =
        Tarvik::Ref<Zorva::Kits::Skeletons::AnimationState>(component->get_AnimationState())->GetCurrent(0);
    if (current == nullptr || current->get_Loop() ||
        !Tarvik::String::Equals(AnimationNameOf(entry), AnimationNameOf(current)))
        return;
    component->freeze = true;
    component->set_enabled(false);
}

void UnitView::SetHealthFraction(float fraction)
{
    BoardUnitContract::SetBarFraction(healthBar, fraction);
}

// Marks the attachments as used, so that OnReuse releases the bar with them.
void UnitView::EnsureHealthBar()
{
    m_Filled |= kFilledAttachments;
    healthBar = BoardUnitContract::AttachHealthBar(this, attachments, true);
}

// Keeps the handle, without which StopIdleRoutines could not stop the routine. A null handle is
// not stored.
ZorvaEngine::Coroutine* UnitView::StartIdleRoutine()
{
    ZorvaEngine::Coroutine* routine = StartCoroutine(CreateIdleRoutine());
    if (routine != nullptr)
    {
        m_Filled |= kFilledIdle;
        idleRoutines->Add(routine);
    }
    return routine;
}

void UnitView::StopIdleRoutines()
{
    for (ZorvaEngine::Coroutine* routine : *idleRoutines)
        StopCoroutine(routine);
    idleRoutines->Clear();
}

Tarvik::IEnumerator* UnitView::CreateIdleRoutine()
{
    return static_cast<Tarvik::IEnumerator*>(IdleVariations());
}

// Idle loop of the plain unit view, run as an engine coroutine. It looks at busy only between
// waits, so a view that turns busy ends the loop at its next wake. StopIdleRoutines ends it
// sooner.
Tarvik::Enumerator UnitView::IdleVariations()
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(static_cast<float>(ZorvaEngine::Random::Range(0, 15) + 1));
    while (!busy)
    {
        const int32_t count = get_IdleVariantCount();
        // The upper end is not drawn, hence the + 1: with a count of 3 the variant is 1, 2 or 3.
        const int32_t variant = ZorvaEngine::Random::Range(1, count + 1);
        // A view that does not freeze never shows the end of a clip by a disabled skeleton, so it
        // plays no variants here and looks again after 10 seconds, in case the setting has
        // changed.
        if (!m_FreezeWhenIdle)
        {
            co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(10.0f);
            continue;
        }
        // Until the previous one-shot has completed and frozen the skeleton.
        co_yield Tarvik::New<ZorvaEngine::WaitWhileTrue>(
            Tarvik::Func<bool>::Create(this, &UnitView::IsSkeletonEnabled));
        Zorva::Kits::Skeletons::SkeletonData* data =
            Tarvik::Ref<Zorva::Kits::Skeletons::Skeleton>(get_Skeleton()->get_Skeleton())->get_Data();
        // The last variant stands for the special clip, if the skeleton has one. With a count of
        // 3, variant 3 plays specialIdleName where it is found, and otherwise the prefix followed
        // by 3. The converted name lives until the whole expression is done, so the view on it
        // stays good during the search.
        const bool special = variant == count && data != nullptr &&
                             data->FindAnimation(std::string_view(specialIdleName->ToUtf8())) != nullptr;
        PlayAnimation(special ? specialIdleName
                              : Tarvik::String::New(std::string(kIdleVariantPrefix) + std::to_string(variant)),
                      false, false);
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(static_cast<float>(ZorvaEngine::Random::Range(0, 25) + 10));
    }
}

// The bar is detached only if there is one, and its field is cleared with it, so a later hit makes
// a new bar. OnCleared then lets a derived view add its own clean-up before the routines stop.
void UnitView::Clear()
{
    if (healthBar != nullptr)
    {
        BoardUnitContract::DetachHealthBar(attachments);
        healthBar = nullptr;
    }
    OnCleared();
    StopIdleRoutines();
}

void UnitView::SetRendererVisible(bool visible)
{
    if (ZorvaEngine::Renderer* renderer = get_SkeletonRenderer())
        renderer->set_enabled(visible);
}

// The condition IdleVariations waits on: it turns false when OnAnimationComplete disables the
// finished skeleton.
bool UnitView::IsSkeletonEnabled()
{
    return Tarvik::Ref<Zorva::Kits::Skeletons::SkeletonAnimation>(get_Skeleton())->get_enabled();
}

void UnitView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    if (ZorvaEngine::Renderer* renderer = get_SkeletonRenderer())
    {
        renderer->set_sortingLayerName(layerName);
        renderer->set_sortingOrder(order);
    }
}

ZorvaEngine::Vector2 UnitView::GetAnchorPoint()
{
    const ZorvaEngine::Vector3 at = get_Position();
    return ZorvaEngine::Vector2(at.x, at.y);
}

Tarvik::String* UnitView::get_ImpactSoundName()
{
    return Tarvik::String::New(kImpactSound);
}

Tarvik::String* UnitView::get_BlastSoundName()
{
    return Tarvik::String::New(kBlastSound);
}

Tarvik::String* UnitView::get_HitAnimationName()
{
    return Tarvik::String::New(kHitAnimation);
}

Tarvik::String* UnitView::get_SoundName()
{
    return SoundNames::RandomUnitSound();
}

// Appears at the anchor point with z 0, while the blast takes the transform's full position.
void UnitView::SpawnImpactEffect()
{
    const ZorvaEngine::Vector2 at = GetAnchorPoint();
    BoardUnitContract::SpawnEffect(EffectPath(kEffectsFolder, kImpactEffectName),
                                   ZorvaEngine::Vector3(at.x, at.y, 0.0f));
    GameAudioManager::PlaySound(get_ImpactSoundName(), 0, 1.0f);
}

void UnitView::SpawnBlastEffect()
{
    BoardUnitContract::SpawnEffect(EffectPath(kEffectsFolder, kBlastEffectName), get_CachedTransform()->get_position());
    GameAudioManager::PlaySound(get_BlastSoundName(), 0, 1.0f);
}

void UnitView::ShootProjectile(ZorvaEngine::Vector2 target, float duration)
{
    BoardUnitContract::ShootProjectile(EffectPath(kEffectsFolder, kProjectileEffectName),
                                       get_CachedTransform()->get_position(), target, duration);
}

// Hands the move to the mover, with y as the depth as well. The flag tells OnReuse that the mover
// holds something to clear; the same holds for the two queue methods that set it.
void UnitView::MoveTo(Tarvik::Action<>* onArrived, ZorvaEngine::Vector2 target, float duration)
{
    m_Filled |= kFilledMover;
    mover->MoveTo(onArrived, target.x, target.y, target.y, duration);
}

void UnitView::QueueWaypoint(ZorvaEngine::Vector2 point, float seconds)
{
    m_Filled |= kFilledMover;
    mover->AddWaypoint(point.x, point.y, point.y, seconds);
}

int32_t UnitView::QueuedDurationMs()
{
    return mover->TotalDurationMs();
}

void UnitView::PlayQueuedPath()
{
    m_Filled |= kFilledMover;
    mover->Next();
}

void UnitView::ClearWaypoints()
{
    mover->Clear();
}

TARVIK_REGISTER(AttackTrack, kGameImage, "Game", "AttackTrack")
{
    r.Field("Launch", &AttackTrack::Launch);
    r.Field("Hit", &AttackTrack::Hit);
    r.Field("Finish", &AttackTrack::Finish);
}

TARVIK_REGISTER(UnitView, kGameImage, "Game", "UnitView")
{
    r.Implements<IPooledView>();
    r.StaticField("s_UnitPrefabs", &UnitView::s_UnitPrefabs);
    r.StaticField("s_SpritePrefabs", &UnitView::s_SpritePrefabs);
    r.Method("Awake", &UnitView::Awake);
    r.Field("Name", &UnitView::Name);
    r.Field("key", &UnitView::m_Key);
    // The cast picks the overload with four floats; the one with a callback shares the name.
    r.Method("MoveTo", static_cast<void (UnitView::*)(float, float, float, float)>(&UnitView::MoveTo));
    r.Method("ShowHit", &UnitView::ShowHit);
    r.Method("RemovePart", &UnitView::RemovePart);
    r.Field("cell", &UnitView::cell);
    r.Field("kind", &UnitView::kind);
    r.Field("m_FreezeWhenIdle", &UnitView::m_FreezeWhenIdle).Attribute<ZorvaEngine::SerializeField>();
    r.Field("attachments", &UnitView::attachments);
    r.Field("mover", &UnitView::mover);
    r.Field("healthBar", &UnitView::healthBar);
    r.Field("specialIdleName", &UnitView::specialIdleName);
    r.Field("busy", &UnitView::busy);
    r.Field("skeleton", &UnitView::skeleton).Attribute<ZorvaEngine::SerializeField>();
    r.Field("skeletonRenderer", &UnitView::skeletonRenderer).Attribute<ZorvaEngine::SerializeField>();
    r.Field("basePath", &UnitView::basePath);
    r.Field("idleRoutines", &UnitView::idleRoutines);
    using Tarvik::FieldAttributes::Private;
    r.Field("m_Bound", &UnitView::m_Bound).Flags(Private);
    r.Field("Point", &UnitView::Point).Flags(Private);
    r.Field("Scale", &UnitView::Scale).Flags(Private);
    r.Field("m_AnimationComplete", &UnitView::m_AnimationComplete).Flags(Private);
    r.Method("PlayAnimation", &UnitView::PlayAnimation);
    r.Method("SetHealthFraction", &UnitView::SetHealthFraction);
    r.Method("ShootProjectile", &UnitView::ShootProjectile);
    r.Method("SpawnImpactEffect", &UnitView::SpawnImpactEffect);
    r.Method("SpawnBlastEffect", &UnitView::SpawnBlastEffect);
    r.Method("Clear", &UnitView::Clear);
    r.Method("SetRendererVisible", &UnitView::SetRendererVisible);
    r.Method("IsSkeletonEnabled", &UnitView::IsSkeletonEnabled);
    r.Method("SetSorting", &UnitView::SetSorting);
    r.Method("EnsureHealthBar", &UnitView::EnsureHealthBar);
    r.Method("StartIdleRoutine", &UnitView::StartIdleRoutine);
    r.Method("CreateIdleRoutine", &UnitView::CreateIdleRoutine);
    r.Method("OnAnimationComplete", &UnitView::OnAnimationComplete);
    r.Method("get_FreezeWhenIdle", &UnitView::get_FreezeWhenIdle);
    r.Method("set_FreezeWhenIdle", &UnitView::set_FreezeWhenIdle);
    r.Method("QueueWaypoint", &UnitView::QueueWaypoint);
    r.Method("QueuedDurationMs", &UnitView::QueuedDurationMs);
    r.Method("PlayQueuedPath", &UnitView::PlayQueuedPath);
    r.Method("ClearWaypoints", &UnitView::ClearWaypoints);
}

// Made on first use, so views that never carry anything go without. Clean-up code reads the field
// instead, to avoid making one.
ViewGroup* ElementView::get_Attached()
{
    if (Attached == nullptr)
        Attached = Tarvik::New<ViewGroup>(this);
    return Attached;
}

SwipeTracker* ElementView::get_Swipe()
{
    if (Swipe == nullptr)
    {
        Swipe = Tarvik::New<SwipeTracker>();
        // Subscribed once, when the tracker is made. OnReuse drops the tracker and its
        // subscription together, so the next press starts with a new one and a swipe is not
        // reported twice.
        Swipe->add_DirectionChanged(Tarvik::Action<ZorvaEngine::Vector2Int>::Create(this, &ElementView::OnSwipe));
    }
    return Swipe;
}

void ElementView::OnPress(ZorvaEngine::UI::PointerEventData* eventData)
{
    get_Swipe()->Press(eventData);
}

void ElementView::OnDrag(ZorvaEngine::UI::PointerEventData* eventData)
{
    get_Swipe()->Drag(eventData);
}

// End of the input path: OnPress and OnDrag feed the tracker, and its change of direction arrives
// here. The view decides nothing about the swipe; it sends the model and direction out on the bus.
void ElementView::OnSwipe(ZorvaEngine::Vector2Int direction)
{
    Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>()->Fire(
        Tarvik::New<UnitSwipedSignal>(Model, direction));
}

// Several names differ from the members' own, such as attachedViews for Attached and swipeTracker
// for Swipe; a look-up by name has to use the registered one.
TARVIK_REGISTER(ElementView, kGameImage, "Game", "ElementView")
{
    using ZorvaEngine::SerializeField;
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
    r.Implements<ZorvaEngine::UI::IPointerDownHandler>();
    r.Implements<ZorvaEngine::UI::IDragHandler>();
    r.Field("AutoUnfreeze", &ElementView::AutoUnfreeze);
    r.Field("Tag", &ElementView::Tag);
    r.Field("attention", &ElementView::Attention);
    r.Field("attacking", &ElementView::Attacking);
    r.Field("selectionMarker", &ElementView::SelectionMarker).Attribute<SerializeField>();
    r.Field("defaultMaterial", &ElementView::DefaultMaterial).Attribute<SerializeField>();
    r.Field("attackMaterial", &ElementView::AttackMaterial).Attribute<SerializeField>();
    r.Field("attachedViews", &ElementView::Attached);
    r.Method("OnPointerDown", &ElementView::OnPointerDown);
    r.Method("Attack", &ElementView::Attack);
    r.Method("Retire", &ElementView::Retire);
    r.Method("StartIdle", &ElementView::StartIdle);
    r.Method("StartAttention", &ElementView::StartAttention);
    r.Method("StopAttention", &ElementView::StopAttention);
    r.Method("Setup", &ElementView::Setup);
    r.Field("Model", &ElementView::Model);
    r.Field("swipeTracker", &ElementView::Swipe);
    r.Method("OnPress", &ElementView::OnPress);
    r.Method("OnDrag", &ElementView::OnDrag);
    r.Method("OnSwipe", &ElementView::OnSwipe);
    r.Field("IdleAllowed", &ElementView::IdleAllowed);
    r.Field("Leaving", &ElementView::Leaving);
    r.Field("MoveCount", &ElementView::m_MoveCount);
    r.Field("MoreMoves", &ElementView::MoreMoves);
    r.Field("Moving", &ElementView::Moving);
    r.Field("Animating", &ElementView::Animating);
    using Tarvik::FieldAttributes::Private;
    r.Field("GridPosition", &ElementView::GridPosition).Flags(Private);
    r.Field("Position", &ElementView::Position).Flags(Private);
    r.Field("m_AimBone", &ElementView::m_AimBone).Flags(Private);
    r.Field("m_EffectBone", &ElementView::m_EffectBone).Flags(Private);
    r.Field("m_TrackComplete", &ElementView::m_TrackComplete).Flags(Private);
    r.Field("m_MoveEnded", &ElementView::m_MoveEnded).Flags(Private);
    r.Field("m_MoveDone", &ElementView::m_MoveDone).Flags(Private);
    r.Field("m_Idle", &ElementView::m_Idle).Flags(Private);
    r.Field("m_AttentionTask", &ElementView::m_AttentionTask).Flags(Private);
    r.Field("m_IdleGeneration", &ElementView::m_IdleGeneration).Flags(Private);
    r.Field("m_AttentionGeneration", &ElementView::m_AttentionGeneration).Flags(Private);
    r.Field("m_Retired", &ElementView::m_Retired).Flags(Private);
    r.Method("PlayAnimation",
             static_cast<Zorva::Kits::Skeletons::SkeletonAnimation* (ElementView::*)(Tarvik::String*, bool, float)>(
                 &ElementView::PlayAnimation));
}

TARVIK_REGISTER(MovingElementView, kGameImage, "Game", "MovingElementView")
{
    r.Method("PlayReaction", &MovingElementView::PlayReaction);
    r.Method("PlayExit", &MovingElementView::PlayExit);
}

TARVIK_REGISTER(OutOfTurnsSignal, kGameImage, "Game", "OutOfTurnsSignal")
{
    r.Field("Stage", &OutOfTurnsSignal::Stage);
    r.Field("EnergyCost", &OutOfTurnsSignal::EnergyCost);
    r.Field("Flag", &OutOfTurnsSignal::Flag);
    r.Field("CoinReward", &OutOfTurnsSignal::CoinReward);
    r.Field("Missions", &OutOfTurnsSignal::Missions);
}
