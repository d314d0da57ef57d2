/*
 * Drives one scene object's animation by joining an avatar, the clips of the playables that feed
 * its bound outputs, and the scene values those clips write. Build sets this up in stages: avatar
 * data, private graph, controller playable, bindings, then playables bound to the resulting
 * evaluation constant. Messages and setters mostly just tear state down and leave m_Initialized
 * false, so the next Prepare builds again. A binding generation number tells the cached evaluation
 * constant and masks when they are out of date. The kWriting bit blocks rebuilds while default
 * values are being written through the bindings.
 */
#include "Modules/Animation/Animator.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/ControllerBindings.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/HumanTrait.h"
#include "Modules/Animation/Motion.h"
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/SkeletonTransformBindings.h"
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

// Names the two static functions run for the class as a whole: InitializeClass sets up the shared
// tables and message slots, and CleanupClass takes the tables and the assembly callback down
// again.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Animator, 95, kTypeNoFlags, &Animator::InitializeClass, nullptr,
                                      &Animator::CleanupClass)

namespace
{
namespace animator
{
// The type-tree flag every bool of the component carries.
constexpr TransferMetaFlags kAnimatorBoolFlag = TransferMetaFlags(0x800000);
// Update phase rows of the private graph.
constexpr uint32_t kFixedUpdateRow = 0;
// Row for the update modes other than physics; ApplyUpdateModeToGraph picks between the two rows.
constexpr uint32_t kAnimationBeginRow = 3;
// Values of m_UpdateMode that get special treatment. Mode 0 matches neither, so it gets the
// animation row and game time.
constexpr int32_t kUpdatePhysics = 1;
constexpr int32_t kUpdateUnscaledTime = 2;
// Values of m_CullingMode that get special treatment. A mode of 1 falls between them: renderers
// are watched and m_Visible follows them, but ApplyCullingPlayState does not pause the playables.
constexpr int32_t kCullAlwaysAnimate = 0;
constexpr int32_t kCullCompletely = 2;
// Binding kind of a renderer's material property.
constexpr uint32_t kRendererPropertyBinding = 22;
// Event kind raised on the Animator itself at the start of ClearInternalState, while the avatar
// data and bindings still exist.
constexpr int kObjectClearedEvent = 3;

// A plain function, so that the identical pointer can be registered in InitializeClass and
// unregistered in CleanupClass.
void ScriptAssembliesLoaded()
{
    Animator::RebuildAllAnimators();
}

// The playables of the tree below root (through ResolveInput), each once.
template <class F> void WalkTree(AnimationPlayable& root, F visit)
{
    // Depth first with an explicit stack. The seen list stops shared nodes from being visited
    // twice and lets the walk end even if the inputs form a loop. Example: a root with inputs A
    // and B that both read C is visited as root, A, C, B; the second C is popped and dropped.
    dynamic_array<AnimationPlayable*> stack(kMemTempAlloc);
    dynamic_array<AnimationPlayable*> seen(kMemTempAlloc);
    stack.push_back(&root);
    while (!stack.empty())
    {
        AnimationPlayable* playable = stack.back();
        stack.pop_back();
        bool visited = false;
        for (AnimationPlayable* other : seen)
            visited = visited || other == playable;
        if (visited)
            continue;
        seen.push_back(playable);
        visit(*playable);
        // Pushed from last to first so that input 0 is popped, and therefore visited, first.
        // Inputs that resolve to nothing are left out.
        for (int i = playable->GetInputCount() - 1; i >= 0; --i)
            if (AnimationPlayable* input = ResolveInput(*playable, i))
                stack.push_back(input);
    }
}

AnimationPlayable* ResolvedSource(const Animator::BoundOutput& entry)
{
    // The handle is tested before the raw target pointer is touched: an entry can outlive its
    // output, and the pointer then refers to a destroyed object.
    return entry.output.IsValid() ? entry.target->ResolveSource() : nullptr;
}

bool RendererInSceneAndVisible(const Renderer& renderer)
{
    return renderer.IsInScene() && renderer.IsVisible();
}
} // namespace animator
} // namespace

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Allocator(kMemAnimation), m_BoundOutputs(kMemAnimation),
      m_ControllerPlayables(kMemAnimation), m_Clips(kMemAnimation), m_VisibilityRenderers(kMemAnimation),
      m_AnimatedRenderers(kMemAnimation), m_AvatarLink(this), m_ControllerLinks(this), m_ClipLinks(this),
      m_Users(this), m_AvatarPlayback(label)
{
}

Animator::~Animator()
{
    // Frees what is still held while m_Allocator exists, since members are destroyed after this
    // body. The avatar data goes before the masks, because FreeEvalInputMasks looks at
    // m_AvatarDataSet.output and must find the reset set, not a freed pose. Each of these calls
    // leaves its pointers reset, so running after PrepareDestroy frees nothing twice.
    ResetBindings();
    DestroyAvatarDataSet();
    FreeEvalInputMasks();
    FreeSavedControllerValues();
}

namespace
{
namespace animatorslots
{
// The behaviour messages in the method cache's module slots 21 to 27, state messages first.
constexpr int kFirstSlot = 21;
// The position in the list decides the slot: OnStateEnter gets 21 and OnStateIK gets 25, then the
// machine messages follow with 26 and 27. Inserting or reordering a name shifts the later slots.
constexpr const char* kStateMessages[] = {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK"};
constexpr const char* kMachineMessages[] = {"OnStateMachineEnter", "OnStateMachineExit"};

ScriptingClassPtr Class(int32_t place)
{
    return AnimationModuleScriptClass(place);
}

// A method with the message's long or short parameter list is checked; one of another length is kept as it is.
ScriptingMethodPtr CheckStateMessage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    using Places = AnimationScriptingClasses;
    // The long parameter list. The short form leaves out the trailing controller playable, which
    // is why a count of 3 is accepted beside 4.
    const ScriptingClassPtr expected[] = {Class(Places::kPlace_animator), Class(Places::kPlace_animatorStateInfo),
                                          CorlibClassLookupRequired("System", "Int32"),
                                          Class(Places::kPlace_animatorControllerPlayable)};
    const int count = ScriptingMethodGetParamCount(method);
    if (count != 3 && count != 4)
        return method;
    // A method that fails the signature check becomes null, so its slot holds no method for that
    // class.
    return MonoScriptCache::CheckMessageSignature(method, klass, expected, count, context) ? method : nullptr;
}

// Same rule as for state messages, with a shorter list: three parameters with the controller
// playable, two without. A method of another length passes through unchecked.
ScriptingMethodPtr CheckMachineMessage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    using Places = AnimationScriptingClasses;
    const ScriptingClassPtr expected[] = {Class(Places::kPlace_animator), CorlibClassLookupRequired("System", "Int32"),
                                          Class(Places::kPlace_animatorControllerPlayable)};
    const int count = ScriptingMethodGetParamCount(method);
    if (count != 2 && count != 3)
        return method;
    return MonoScriptCache::CheckMessageSignature(method, klass, expected, count, context) ? method : nullptr;
}

void RegisterBehaviourSlots()
{
    // One counter runs through both loops, so the machine messages continue where the state
    // messages stop.
    int slot = kFirstSlot;
    for (const char* name : kStateMessages)
        RegisterScriptMessageSlot(slot++, &CheckStateMessage, name);
    for (const char* name : kMachineMessages)
        RegisterScriptMessageSlot(slot++, &CheckMachineMessage, name);
}
} // namespace animatorslots
} // namespace

void Animator::InitializeClass()
{
    // Runs once for the class, not per Animator. The message registrations route changes of
    // controllers, clips, avatars and components to the handlers further down, most of which
    // discard the state built from the changed asset.
    animatorslots::RegisterBehaviourSlots();
    RegisterMessageCallback<&Animator::OnDidModifyAnimatorController>(kDidModifyAnimatorController);
    RegisterMessageCallback<&Animator::OnDidModifyOverrideClip>(kDidModifyOverrideClip);
    RegisterMessageCallback<&Animator::OnDidModifyMotion>(kDidModifyMotion);
    RegisterMessageCallback<&Animator::OnDidDeleteMotion>(kDidDeleteMotion);
    RegisterMessageCallback<&Animator::OnDidChangeMotionEvents>(kDidChangeMotionEvents);
    RegisterMessageCallback<&Animator::OnDidModifyAvatar>(kDidModifyAvatar);
    RegisterMessageCallback<&Animator::OnDidAddComponent>(kDidAddComponent);
    humantrait::BuildHumanTraitTables();
    GetModuleCallbackRecord().scriptAssembliesLoaded.Register(&animator::ScriptAssembliesLoaded);
}

void Animator::CleanupClass()
{
    // Undoes the assembly callback and the human trait tables from InitializeClass, so that no
    // callback into this class remains registered after cleanup.
    GetModuleCallbackRecord().scriptAssembliesLoaded.Unregister(&animator::ScriptAssembliesLoaded);
    humantrait::FreeHumanTraitTables();
}

void Animator::RebuildAllAnimators()
{
    // The objects are gathered into a temporary array first, so the loop does not depend on the
    // object registry while Initialize creates graphs and playables.
    dynamic_array<Object*> animators(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Animator>(), animators, false);
    for (Object* object : animators)
    {
        Animator& animator = *static_cast<Animator*>(object);
        // The bit is set just for the duration of this one Initialize call. The cast to uint32_t
        // before the complement keeps the other bits intact when it is cleared.
        animator.m_InternalBits |= kBulkRebuild;
        animator.Initialize();
        animator.m_InternalBits &= ~uint32_t(kBulkRebuild);
    }
}

int32_t Animator::StringToHash(std::string_view name)
{
    // An empty name gives 0 without calling the CRC. Otherwise the CRC of the bytes is returned as
    // a signed number, so large hashes come out negative: 0x80000001 becomes -2147483647. The
    // parameter setters cast back to uint32_t, which restores the same bits.
    if (name.empty())
        return 0;
    return static_cast<int32_t>(Crc32Compute(name.data(), name.size()));
}

void Animator::Reset()
{
    // The zero modes mean always animate, and update in the animation row on game time.
    Super::Reset();
    m_CullingMode = 0;
    m_UpdateMode = 0;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
    m_KeepAnimatorControllerStateOnDisable = false;
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Comes after the base class has handled the load, because the build asks for the game object
    // and its active state.
    Initialize();
}

void Animator::Initialize()
{
    // While RestoreDefaultValues writes through the bindings, a written value can cause a call
    // back into here. Rebuilding then would free the very bindings being written.
    if ((m_InternalBits & kWriting) != 0)
        return;
    Build();
    SetupCulling();
}

bool Animator::Prepare()
{
    // Builds on demand: the handlers that invalidate state merely leave m_Initialized false and
    // rely on this call to restore it. The result tells whether usable bindings exist; it stays
    // false for an inactive object or when a build stage gave up.
    if (!m_Initialized)
        Build();
    // Fetched after Build, which may just have created the playable. The speed comparison below is
    // made on the raw bits, so a NaN speed that is already stored counts as unchanged and is not
    // written again.
    AnimatorControllerPlayable* own = GetOwnControllerPlayable();
    // The controller's look-up is a registry search: asked only when the speed would change.
    if (own != nullptr && own->GetMemory().input != nullptr &&
        std::memcmp(&own->GetMemory().input->speed, &m_Speed, sizeof(float)) != 0 &&
        GetRuntimeAnimatorController() != nullptr)
        own->GetMemory().input->speed = m_Speed;
    if (own != nullptr)
        own->GetBehaviourPlayer().RefreshAnimator();
    return m_Initialized;
}

AnimatorControllerPlayable* Animator::GetOwnControllerPlayable() const
{
    // The cast holds because m_ControllerPlayableHandle is assigned from nothing but a freshly
    // created AnimatorControllerPlayable. Callers must expect null, both before creation and after
    // the playable is gone.
    return static_cast<AnimatorControllerPlayable*>(m_ControllerPlayableHandle.Resolve());
}

PlayableGraph* Animator::Graph() const
{
    return m_Graph.Resolve();
}

bool Animator::IsPlayingWorld() const
{
    return IsWorldPlaying();
}

// ---- Building

void Animator::Build()
{
    // An inactive object is not built. Its m_Initialized stays false, so Prepare tries again once
    // it is active.
    if ((m_InternalBits & kWriting) != 0 || m_GameObject == nullptr || !m_GameObject->IsActive())
        return;
    // Each stage needs the one before it. Bindings are made against the avatar constant and from
    // the clips of the connected playables, and the playables are bound against a constant derived
    // from the bindings. m_Initialized is set at the end of BuildControllerBindings, so a stage
    // that gives up earlier leaves it false.
    ClearInternalState();
    if (!BuildAvatarDataSet())
        return;
    CreatePrivateGraph();
    CreateControllerPlayable();
    BuildControllerBindings();
    BindPlayables();
    CollectAnimatedRenderers();
}

bool Animator::BuildAvatarDataSet()
{
    // The avatar constant comes from up to three places, the later ones used as needed: the Avatar
    // asset, a generic avatar built from the scene hierarchy, and a bare constant with no
    // skeleton. constantOwned records whether DestroyAvatarDataSet must free it.
    AvatarDataSet& set = m_AvatarDataSet;
    Transform* own = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    if (own == nullptr)
        return false;
    if (Avatar* avatar = GetAvatar(); avatar != nullptr && avatar->GetAvatarConstant() != nullptr)
    {
        set.constant = avatar->GetAvatarConstant();
        // A link node can sit in one list at a time, so it leaves its former list before it joins
        // this avatar's users.
        m_AvatarLink.UnlinkSingle();
        avatar->AddUserLink(m_AvatarLink);
    }
    // Handled transforms outside the avatar's skeleton: a generic avatar of the hierarchy places them.
    if (m_StreamHandles.NeedsHandlesClip(set.constant != nullptr && !set.constant->m_AvatarSkeleton.IsNull()
                                             ? set.constant->m_AvatarSkeleton.Get()
                                             : nullptr))
        if (Transform* root = GetAvatarRoot())
            if (kestrane::AvatarConstant* built = BuildAvatarConstant(GetAvatar(), root->GetGameObject(), m_Allocator))
            {
                // Replaces the asset's constant, if there was one. That one still belongs to the
                // Avatar and must not be freed here; the built one comes from m_Allocator and is
                // marked as owned.
                set.constant = built;
                set.constantOwned = true;
            }
    if (set.constant == nullptr)
    {
        // Without a transform hierarchy there are no scene transforms to fall back on, so a
        // missing avatar ends the build here. With one, curves can be bound straight to the scene
        // and a bare constant is enough.
        if (!m_HasTransformHierarchy)
            return false;
        set.constant = kestrane::CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1,
                                                      kestrane::xform(), m_Allocator);
        set.constantOwned = true;
        if (set.constant == nullptr)
            return false;
    }
    const kestrane::AvatarConstant& constant = *set.constant;
    set.input = kestrane::CreateAvatarEvaluationInput(m_Allocator);
    set.memory = kestrane::CreateAvatarFrameState(m_Allocator);
    set.workspace = kestrane::CreateHumanWorkPoses(constant, m_Allocator);
    set.output = kestrane::CreateAvatarOutputPoses(constant, m_HasTransformHierarchy, m_Allocator);
    // May differ from the object's own transform, since the avatar's skeleton can start elsewhere.
    // If there is no root, set.skeleton stays null, and both RestoreDefaultValues and the
    // optimized binding path check for that.
    Transform* root = GetAvatarRoot();
    if (root != nullptr)
        set.skeleton = m_HasTransformHierarchy ? BindSkeletonTransforms(*root, constant, m_Allocator)
                                               : BindExposedTransforms(*root, constant, m_Allocator);
    set.valid = true;
    if (set.workspace != nullptr)
    {
        // The work pose starts at the object's present position, rotation and scale rather than at
        // the origin, so the first evaluation begins from where the object stands.
        const Vector3f t = own->GetPosition();
        const Quaternionf q = own->GetRotation();
        const Vector3f s = own->GetLossyScale();
        set.workspace->m_AvatarX.t = kestrane::float3(t.x, t.y, t.z);
        set.workspace->m_AvatarX.q = kestrane::float4(q.x, q.y, q.z, q.w);
        set.workspace->m_AvatarX.s = kestrane::float3(s.x, s.y, s.z);
    }
    return true;
}

void Animator::DestroyAvatarDataSet()
{
    AvatarDataSet& set = m_AvatarDataSet;
    // Frees with the allocator used in BuildAvatarDataSet. A partly filled set is passed as it is,
    // with null for whatever was not created.
    DestroySkeletonTransformBindings(set.skeleton, m_Allocator);
    kestrane::DestroyAvatarOutputPoses(set.output, m_Allocator);
    kestrane::DestroyHumanWorkPoses(set.workspace, m_Allocator);
    kestrane::DestroyAvatarFrameState(set.memory, m_Allocator);
    kestrane::DestroyAvatarEvaluationInput(set.input, m_Allocator);
    // A constant taken from an Avatar asset belongs to that asset. The const_cast is applied
    // solely to one that BuildAvatarDataSet created itself.
    if (set.constantOwned)
        kestrane::DestroyAvatarConstant(const_cast<kestrane::AvatarConstant*>(set.constant), m_Allocator);
    // Nulls the pointers and clears valid, so a second call frees nothing and GetAvatarConstant
    // knows to build again.
    set = AvatarDataSet();
}

const kestrane::AvatarConstant* Animator::GetAvatarConstant()
{
    // Can be asked before any full build: it makes the avatar data alone and leaves m_Initialized
    // untouched. The result is null when no constant could be made. ClearInternalState ends the
    // life of an owned constant, so the pointer should not be kept across a rebuild.
    if (!m_AvatarDataSet.valid)
        BuildAvatarDataSet();
    return m_AvatarDataSet.constant;
}

Transform* Animator::GetAvatarRoot()
{
    if (m_GameObject == nullptr)
        return nullptr;
    // Cached as an instance ID, not a pointer, so a destroyed transform resolves to null and the
    // search below runs again.
    if (m_AvatarRoot != kInstanceIDNone)
        if (Transform* cached = object_cast<Transform>(Object::IDToPointer(m_AvatarRoot)))
            return cached;
    Transform* root = m_GameObject->GetTransformPtr();
    if (root == nullptr)
        return nullptr;
    // Starts from the object's own transform and replaces it if the avatar's skeleton can be
    // located by its name IDs. A failed search keeps the own transform, and that answer is cached
    // too until m_AvatarRoot is reset.
    if (Avatar* avatar = GetAvatar(); avatar != nullptr && avatar->GetAvatarConstant() != nullptr)
    {
        const kestrane::AvatarConstant& constant = *avatar->GetAvatarConstant();
        if (!constant.m_AvatarSkeleton.IsNull() && constant.m_AvatarSkeleton->m_Count > 0)
            if (Transform* found =
                    FindAvatarRoot(constant.m_AvatarSkeleton.Get(), constant.m_SkeletonNameIDArray.Get(),
                                   constant.m_SkeletonNameIDCount, *root, m_HasTransformHierarchy))
                root = found;
    }
    m_AvatarRoot = root->GetInstanceID();
    return root;
}

void Animator::CreatePrivateGraph()
{
    // Makes the graph and its output once, and not at all without a controller. An Animator driven
    // purely by outputs of other graphs therefore has no private graph.
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (!m_Graph.IsValid() && controller != nullptr)
    {
        PlayableGraph* graph = GetDirectorManager().CreateGraph(Format("%s.Animator", GetName()).c_str());
        m_Graph = graph->GetHandle();
        AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*graph, "AnimatorOuput");
        m_Output = output->GetHandle();
        output->SetTarget(this);
        if (AnimatorControllerPlayable* own = GetOwnControllerPlayable())
            output->SetSourcePlayable(own);
        // A mode set while no graph existed was merely stored, so it is applied now.
        ApplyUpdateModeToGraph();
    }
    // Bound outputs may also lead to playables that run other controllers. Those that have no
    // controller constant in memory are rebuilt here, so that the binding stages find their clips
    // and layers.
    CollectControllerPlayables();
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        if (playable->GetController() != controller && playable->GetMemory().constant == nullptr)
            playable->Rebuild();
}

void Animator::ApplyUpdateModeToGraph()
{
    // The mode selects two independent settings. Mode 0 gives row 3 with game time, mode 1 gives
    // row 0 with game time, and mode 2 gives row 3 with unscaled time. Nothing happens without a
    // graph.
    if (PlayableGraph* graph = Graph())
    {
        graph->SetUpdatePhase(m_UpdateMode == animator::kUpdatePhysics ? animator::kFixedUpdateRow
                                                                       : animator::kAnimationBeginRow);
        graph->SetTimeUpdateMode(m_UpdateMode == animator::kUpdateUnscaledTime ? kTimeUpdateUnscaledGameTime
                                                                               : kTimeUpdateGameTime);
    }
}

void Animator::SetUpdateMode(int32_t mode)
{
    m_UpdateMode = mode;
    ApplyUpdateModeToGraph();
}

void Animator::CreateControllerPlayable()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
        return;
    // AddToManager can get here without a full Build, so the graph is made on demand.
    if (!m_Graph.IsValid())
        CreatePrivateGraph();
    PlayableGraph* graph = Graph();
    if (graph == nullptr)
        return;
    // An existing playable is kept, and with it the state of its state machine. A change of
    // controller must therefore go through DestroyControllerPlayable first.
    if (GetOwnControllerPlayable() == nullptr)
    {
        AnimatorControllerPlayable* playable = graph->CreatePlayable<AnimatorControllerPlayable>();
        playable->SetAnimator(this);
        playable->SetController(controller);
        // Stored before the playable is connected to the output, so that code reached from the
        // connection already finds it through GetOwnControllerPlayable.
        m_ControllerPlayableHandle = playable->GetHandle();
        if (PlayableOutput* output = m_Output.Resolve())
            output->SetSourcePlayable(playable);
        // Enters this Animator among the controller's users. DestroyControllerPlayable clears the
        // link together with the playable.
        UserList::Link(m_ControllerLinks, controller->GetControllerUsers());
    }
    // Runs for a playable that existed already as well, which restarts a graph stopped while the
    // component was disabled.
    if (IsActiveAndEnabled() && IsPlayingWorld())
        graph->Play();
}

void Animator::DestroyControllerPlayable()
{
    if (AnimatorControllerPlayable* playable = GetOwnControllerPlayable())
    {
        if (PlayableGraph* graph = Graph())
        {
            // The output lets go of the playable before the playable is destroyed, so it is not
            // left with a dead source.
            if (PlayableOutput* output = m_Output.Resolve())
                output->SetSourcePlayable(nullptr);
            graph->DestroyPlayable(playable->GetHandle());
        }
        // m_ControllerPlayables holds raw pointers. Collecting again right away keeps the
        // destroyed playable out of later parameter calls.
        m_ControllerPlayableHandle = HPlayable{};
        m_ControllerLinks.Clear();
        CollectControllerPlayables();
    }
    // The state starts over: the next build reads its defaults from the scene.
    FreeSavedControllerValues();
    // The graph is kept for reuse while some controller is still assigned.
    // SetRuntimeAnimatorController stores the new reference before calling here, so this test sees
    // the new controller, and setting null removes the graph too.
    if (m_Controller.GetInstanceID() == kInstanceIDNone && m_Graph.IsValid())
        DestroyPrivateGraph();
}

void Animator::DestroyPrivateGraph()
{
    // The graph goes with the director's next commands: its output stops targeting this Animator now.
    if (PlayableOutput* output = m_Output.Resolve())
        static_cast<AnimationPlayableOutput*>(output)->SetTarget(nullptr);
    GetDirectorManager().DestroyGraph(m_Graph);
    // With the handles emptied, the next CreatePrivateGraph makes a fresh graph instead of using
    // the one about to go.
    m_Graph = HPlayableGraph{};
    m_Output = HPlayableOutput{};
}

void Animator::BuildControllerBindings()
{
    using namespace animator;
    // Expects ResetBindings to have run: data.set and data.bindings are overwritten below without
    // being freed. The clips of the connected playables come first and the stream handles' clip
    // last.
    ClearClipList();
    for (const BoundOutput& entry : m_BoundOutputs)
        if (AnimationPlayable* source = ResolvedSource(entry))
            source->CollectClips(m_Clips);
    AnimationClip* handlesClip = m_StreamHandles.GetHandlesClip();
    if (handlesClip != nullptr)
        m_Clips.push_back(handlesClip);
    for (AnimationClip* clip : m_Clips)
    {
        if (clip == nullptr)
            continue;
        // Raised if at least one clip has events; nothing here lowers it again.
        if (!clip->GetEvents().empty())
            m_HasAnimationEvents = true;
        clip->AddUserLink(m_ClipLinks);
    }

    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    ControllerDataSet& data = m_ControllerDataSet;
    // The handles' placeholder curves must be in the set: the controller's own set lacks them.
    if (controller != nullptr && m_BoundOutputs.size() == 1 && handlesClip == nullptr)
    {
        // With a single output and no handles, the controller's ready-made set fits and is
        // borrowed, so setOwned stays false. Further outputs or a handles clip add curves the
        // controller does not know, and a set is then built from the whole clip list.
        data.set = controller->GetAnimationSetBindings();
        data.setOwned = false;
    }
    else
    {
        // The call gets a writable array of pointers, so it works on a copy and m_Clips keeps its
        // order and content.
        dynamic_array<AnimationClip*> copy(m_Clips);
        data.set = CreateAnimationSetBindings(copy.data(), copy.size(), m_Allocator);
        data.setOwned = data.set != nullptr;
        // The set now depends on the assets behind each source, so the sources register their
        // assets through m_ControllerLinks.
        for (const BoundOutput& entry : m_BoundOutputs)
            if (AnimationPlayable* source = ResolvedSource(entry))
                source->RegisterAssetUsers(&m_ControllerLinks);
    }
    // Giving up here or below leaves m_Initialized false. Whatever is already in data stays there
    // for the next ResetBindings to free.
    if (data.set == nullptr || !m_AvatarDataSet.valid || m_AvatarDataSet.constant == nullptr)
        return;
    Transform* rootTransform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    if (rootTransform == nullptr)
        return;
    Transform& root = *rootTransform;
    // With a hierarchy, curves bind to the scene transforms. Without one they bind through the
    // skeleton data, so that path also needs m_AvatarDataSet.skeleton.
    if (m_HasTransformHierarchy)
        data.bindings = BindControllerToHierarchy(*data.set, root, *m_AvatarDataSet.constant,
                                                  m_AllowConstantClipSamplingOptimization, m_Allocator);
    else if (m_AvatarDataSet.skeleton != nullptr)
        data.bindings = BindControllerOptimized(*data.set, root, *m_AvatarDataSet.constant, *m_AvatarDataSet.skeleton,
                                                m_AllowConstantClipSamplingOptimization, m_Allocator);
    if (data.bindings == nullptr)
        return;
    BuildTransformWrites(*data.bindings, m_TransformWrites);
    // Binding reads the defaults from the scene. After a disable with the state kept, the scene
    // still shows animated values, which would wrongly become the new defaults. The first build
    // therefore saves its defaults, and later builds copy them back over what was just read.
    if (m_KeepAnimatorControllerStateOnDisable && controller != nullptr && GetOwnControllerPlayable() != nullptr &&
        data.bindings->values != nullptr && data.bindings->values->values != nullptr)
    {
        kestrane::ValueArray& defaults = *data.bindings->values->values;
        // Another bound output changes the set's shape: values saved for the old shape name other targets.
        const kestrane::ValueArray* saved = m_SavedControllerValues;
        // The counts stand for the shape. If the saved array has 3 floats and the new one 4, it is
        // freed, and the code below then saves the new defaults instead of restoring old ones.
        if (saved != nullptr &&
            (saved->m_PositionCount != defaults.m_PositionCount ||
             saved->m_QuaternionCount != defaults.m_QuaternionCount || saved->m_ScaleCount != defaults.m_ScaleCount ||
             saved->m_FloatCount != defaults.m_FloatCount || saved->m_IntCount != defaults.m_IntCount ||
             saved->m_BoolCount != defaults.m_BoolCount))
            FreeSavedControllerValues();
        // Tests the member again rather than the local pointer, which dangles if the saved values
        // have just been freed.
        if (m_SavedControllerValues != nullptr)
            kestrane::ValueArrayCopy(m_SavedControllerValues, &defaults);
        else
        {
            m_SavedControllerValues = kestrane::CreateValueArray(data.bindings->values->description, m_Allocator);
            if (m_SavedControllerValues != nullptr)
                kestrane::ValueArrayCopy(&defaults, m_SavedControllerValues);
        }
    }
    // A new generation makes RefreshEvalConstant refill the constant and remake the masks.
    // m_Initialized comes last, once everything that it promises exists.
    ++m_BindingGeneration;
    m_Initialized = true;
}

void Animator::RefreshEvalConstant()
{
    const ControllerDataSet& data = m_ControllerDataSet;
    // Two caches follow m_BindingGeneration separately: the evaluation constant here, and the
    // masks further down.
    if (m_EvalConstantGeneration != m_BindingGeneration)
    {
        m_EvalConstant = EvalConstant();
        // A placeholder while the constant is empty. The current generation is taken over solely
        // after a complete fill.
        m_EvalConstantGeneration = 1;
        if (m_Initialized && data.set != nullptr && data.set->animationSet != nullptr && data.bindings != nullptr &&
            data.bindings->values != nullptr)
        {
            // Dereferenced without a test because m_Initialized implies it:
            // BuildControllerBindings checks the constant before setting that flag.
            const kestrane::AvatarConstant& avatar = *m_AvatarDataSet.constant;
            FillEvalConstant(*data.set->animationSet, data.bindings->values->values, m_EvalConstant);
            m_EvalConstant.values = data.bindings->values->description;
            m_EvalConstant.avatar = &avatar;
            m_EvalConstant.humanoid = !avatar.m_Human.IsNull();
            // A humanoid avatar gets -1 here, whatever bone index its constant holds; the index is
            // passed on for generic avatars alone.
            m_EvalConstant.rootMotionBoneIndex = m_EvalConstant.humanoid ? -1 : avatar.m_RootMotionBoneIndex;
            m_EvalConstant.rootPositionIndex = data.bindings->rootPositionIndex;
            m_EvalConstant.rootRotationIndex = data.bindings->rootRotationIndex;
            m_EvalConstant.rootScaleIndex = data.bindings->rootScaleIndex;
            // Negative indices mean the value is not bound. One bound part is enough: position 4
            // with rotation -1 and scale -1 gives true.
            m_EvalConstant.hasRootValues = data.bindings->rootPositionIndex >= 0 ||
                                           data.bindings->rootRotationIndex >= 0 || data.bindings->rootScaleIndex >= 0;
            m_EvalConstantGeneration = m_BindingGeneration;
            // Stream handles store slot indices into the bindings, so a new generation invalidates
            // them. They are resolved again here, once the constant is complete.
            StreamHandleBindings handles;
            handles.avatar = &avatar;
            handles.set = data.set;
            handles.bindings = data.bindings;
            handles.root = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
            handles.contextInstanceID = GetInstanceID();
            m_StreamHandles.Rebind(handles);
        }
    }
    // The masks are sized by the value description, so they can be kept just as long as the
    // generation is the same.
    if (m_ValueMask != nullptr && m_BodyMask != nullptr && m_EvalInputGeneration == m_BindingGeneration)
        return;
    FreeEvalInputMasks();
    if (m_EvalConstant.values != nullptr)
    {
        // Skipped when the constant is empty. The masks then stay null, and the test above sends
        // the next call here again.
        m_ValueMask = kestrane::CreateValueArrayMask(m_EvalConstant.values, m_Allocator);
        kestrane::ValueArrayMaskClear(m_ValueMask);
        // Raw memory from the allocator, given its initial state by assignment and returned with
        // Deallocate in FreeEvalInputMasks.
        m_BodyMask = static_cast<kestrane::HumanPoseMask*>(m_Allocator.Allocate(sizeof(kestrane::HumanPoseMask), 4));
        *m_BodyMask = kestrane::HumanPoseMask();
        m_EvalInput.valueMask = m_ValueMask;
    }
    SyncResultBuffer();
    m_EvalInputGeneration = m_BindingGeneration;
}

void Animator::FreeSavedControllerValues()
{
    if (m_SavedControllerValues != nullptr)
        kestrane::DestroyValueArray(m_SavedControllerValues, m_Allocator);
    m_SavedControllerValues = nullptr;
}

void Animator::FreeEvalInputMasks()
{
    if (m_BodyMask != nullptr)
        m_Allocator.Deallocate(m_BodyMask);
    m_BodyMask = nullptr;
    kestrane::DestroyValueArrayMask(m_ValueMask, m_Allocator);
    m_ValueMask = nullptr;
    // A borrowed copy of m_ValueMask, so it has to be nulled along with it.
    m_EvalInput.valueMask = nullptr;
    if (m_Result != nullptr)
        DestroyEvalOutput(m_Result, m_Allocator);
    m_Result = nullptr;
    // The pose itself survives this call, so its m_Motion is reset here together with the result
    // buffer.
    if (m_AvatarDataSet.output != nullptr)
        m_AvatarDataSet.output->m_Motion = nullptr;
}

void Animator::BindPlayables()
{
    using namespace animator;
    // Must come first: the nodes below are bound against m_EvalConstant, which may still describe
    // the previous bindings.
    RefreshEvalConstant();
    for (const BoundOutput& entry : m_BoundOutputs)
    {
        AnimationPlayable* source = ResolvedSource(entry);
        if (source == nullptr)
            continue;
        // Unbinding before binding makes a repeated call harmless for a node that is already
        // bound. Clearing m_SubtreeNeedsRebind stops OnOutputEvaluate from binding the same tree
        // again on the next evaluation.
        WalkTree(*source, [this](AnimationPlayable& node) {
            node.Unbind();
            node.Bind(m_EvalConstant);
            node.m_SubtreeNeedsRebind = 0;
        });
        // Called on the root alone, after the whole tree below it has been bound.
        source->AfterBind(m_EvalConstant, nullptr);
    }
    // Computed afresh from the current controller playables, so it also drops back to false when
    // the last one with behaviours is gone.
    m_HasStateMachineBehaviours = false;
    CollectControllerPlayables();
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        m_HasStateMachineBehaviours = m_HasStateMachineBehaviours || playable->HasBehaviours();
}

void Animator::CollectAnimatedRenderers()
{
    // Remembers which renderers have material properties driven by curves, so that
    // ReleaseAnimatedRenderers can later remove the animated values.
    const ControllerBindings* bindings = m_ControllerDataSet.bindings;
    if (bindings == nullptr)
        return;
    Object* previous = nullptr;
    for (uint64_t i = 0; i < bindings->floatCount; ++i)
    {
        const BoundCurve& curve = bindings->floatCurves[i];
        // Skips repeats just when they are adjacent: targets A, A, B are stored as A, B, while A,
        // B, A keeps both A entries. A repeat costs no more than a second reset of the same
        // renderer.
        if (curve.bindType != animator::kRendererPropertyBinding || curve.targetObject == previous)
            continue;
        previous = curve.targetObject;
        m_AnimatedRenderers.push_back(previous->GetInstanceID());
    }
}

void Animator::ClearClipList()
{
    // The links tie this Animator to the clips in m_Clips, so the two are emptied together.
    m_ClipLinks.Clear();
    m_Clips.clear();
}

void Animator::ClearInternalState()
{
    if ((m_InternalBits & kWriting) != 0)
        return;
    // Listeners are told first, while the state can still be read.
    Object::InvokeEvent(this, animator::kObjectClearedEvent);
    // A job may still be reading the data freed below, so it has to finish before the first free.
    if (!m_JobFence.IsEmpty())
        CompleteFence(m_JobFence);
    m_JobFence.Clear();
    m_AvatarRoot = kInstanceIDNone;
    DestroyAvatarDataSet();
    ResetBindings();
    // Holds pointers into the avatar constant and the bindings just freed, so it is emptied with
    // them.
    m_EvalConstant = EvalConstant();
    m_EvalConstantGeneration = 1;
    // An enabled Animator is merely being rebuilt and keeps its graph and playable, and so its
    // state machine's state. When disabled, the graph stops, and the playable goes too unless the
    // state is to be kept.
    if (PlayableGraph* graph = Graph(); graph != nullptr && !IsActiveAndEnabled())
    {
        graph->Stop();
        if (!m_KeepAnimatorControllerStateOnDisable)
            DestroyControllerPlayable();
    }
    m_AvatarLink.Clear();
    if (m_ValueMask != nullptr && m_BodyMask != nullptr)
        FreeEvalInputMasks();
    m_Initialized = false;
}

void Animator::ResetBindings()
{
    // Cleared first: from here on the bindings are gone, and Prepare has to build before they can
    // be used.
    m_Initialized = false;
    ClearClipList();
    ControllerDataSet& data = m_ControllerDataSet;
    DestroyControllerBindings(data.bindings, m_Allocator);
    m_TransformWrites.clear();
    // A set borrowed from the controller is left alone; one built for several outputs or for the
    // stream handles is freed.
    if (data.setOwned)
        DestroyAnimationSetBindings(data.set, m_Allocator);
    data = ControllerDataSet();
    // The nodes were bound against the data just freed, so they are unbound before anything
    // evaluates them.
    if (AnimatorControllerPlayable* own = GetOwnControllerPlayable())
        animator::WalkTree(*own, [](AnimationPlayable& node) { node.Unbind(); });
}

// ---- Bound outputs

void Animator::AddBoundOutput(AnimationPlayableOutput& output)
{
    // The address alone does not identify an output, because a new one can reuse the memory of a
    // destroyed one. An entry with a dead handle therefore does not count as a duplicate.
    for (const BoundOutput& entry : m_BoundOutputs)
        if (entry.target == &output && entry.output.IsValid())
            return;
    BoundOutput entry{output.GetHandle(), &output, HPlayable{}, 0};
    Playable* source = output.GetSourcePlayable();
    if (source == nullptr)
    {
        // Without a source there are no clips to add, so the present bindings stay valid and are
        // kept.
        m_BoundOutputs.push_back(entry);
        return;
    }
    entry.source = source->GetHandle();
    // A negative port is stored as 0.
    entry.sourcePort = output.GetSourcePort() < 0 ? 0 : output.GetSourcePort();
    // The own controller's output goes to the front. Controller playables are collected in this
    // order, so the getters, which ask the first one, answer for the own controller.
    if (source == GetOwnControllerPlayable())
        m_BoundOutputs.insert(m_BoundOutputs.begin(), entry);
    else
        m_BoundOutputs.push_back(entry);
    // The clip list has changed. m_Initialized is false afterwards, and the next Prepare builds
    // bindings that include the new output.
    ResetBindings();
    ApplyCullingPlayState();
    CollectControllerPlayables();
}

void Animator::RemoveBoundOutput(AnimationPlayableOutput& output)
{
    for (size_t i = 0; i < m_BoundOutputs.size(); ++i)
    {
        if (m_BoundOutputs[i].target != &output)
            continue;
        // Copied before the erase, which shifts the later entries over this one. Erasing in place
        // keeps the order, and with it the own controller's place in front.
        const BoundOutput entry = m_BoundOutputs[i];
        m_BoundOutputs.erase(m_BoundOutputs.begin() + i);
        if (entry.source.IsNull())
            return;
        // By handle: the graph may already have deleted the playable.
        if (entry.source == m_ControllerPlayableHandle)
        {
            m_ControllerPlayableHandle = HPlayable{};
            m_ControllerLinks.Clear();
        }
        CollectControllerPlayables();
        return;
    }
}

namespace
{
namespace animator
{
// What a collection of the controller playables depends on in the graph of one bound output.
Animator::CollectedGraph CollectedGraphOf(const Animator::BoundOutput& entry)
{
    const PlayableGraph* graph = entry.output.IsValid() ? entry.target->GetGraph() : nullptr;
    // A dead output yields null pointers and zeros, so its snapshot differs from the one taken
    // while it was alive. The flags are masked because other graph flags do not affect the
    // collection.
    return Animator::CollectedGraph{
        entry.output.IsValid() ? entry.target : nullptr, graph, graph != nullptr ? graph->GetTopologyVersion() : 0,
        uint8_t(graph != nullptr ? graph->m_Flags & (kGraphHasCycle | kGraphCycleCheckDue) : 0)};
}
} // namespace animator
} // namespace

void Animator::CollectControllerPlayablesIfChanged()
{
    // Compares small snapshots position by position instead of walking the graphs each time. With
    // two outputs, a topology version that moves from 7 to 8 in the second graph is enough to
    // collect again, and so is a changed cycle flag.
    bool same = m_CollectedGraphs.size() == m_BoundOutputs.size();
    for (size_t i = 0; same && i < m_BoundOutputs.size(); ++i)
    {
        const CollectedGraph now = animator::CollectedGraphOf(m_BoundOutputs[i]);
        const CollectedGraph& then = m_CollectedGraphs[i];
        same = now.output == then.output && now.graph == then.graph && now.topology == then.topology &&
               now.cycleFlags == then.cycleFlags;
    }
    if (!same)
        CollectControllerPlayables();
}

void Animator::CollectControllerPlayables()
{
    // The snapshots are replaced together with the list, so CollectControllerPlayablesIfChanged
    // compares against the state this collection was made from.
    m_CollectedGraphs.clear();
    for (const BoundOutput& entry : m_BoundOutputs)
        m_CollectedGraphs.push_back(animator::CollectedGraphOf(entry));
    m_ControllerPlayables.clear();
    dynamic_array<AnimationPlayable*> found(kMemTempAlloc);
    for (const BoundOutput& entry : m_BoundOutputs)
    {
        PlayableGraph* graph = entry.output.IsValid() ? entry.target->GetGraph() : nullptr;
        // A graph with a cycle is skipped, since following its inputs might not end.
        if (graph == nullptr || (graph->m_Flags & kGraphHasCycle) != 0)
            continue;
        if (AnimationPlayable* source = animator::ResolvedSource(entry))
            source->CollectControllerPlayables(found);
    }
    for (AnimationPlayable* playable : found)
        if (AnimatorControllerPlayable* controller = AnimationPlayableAs<AnimatorControllerPlayable>(playable))
        {
            m_ControllerPlayables.push_back(controller);
            // Grows but does not shrink here, so it stays the highest layer count met so far.
            if (controller->GetLayerCount() > m_MaxLayerCount)
                m_MaxLayerCount = controller->GetLayerCount();
        }
}

void Animator::OnOutputEvaluate(AnimationPlayableOutput& output)
{
    if (m_GameObject == nullptr || !m_GameObject->IsActive())
        return;
    AnimationPlayable* source = output.ResolveSource();
    if (source == nullptr)
        return;
    // A changed tree may bring other clips, so the bindings are made anew. Before the first build
    // there is nothing to replace, and the work is left to Prepare.
    if (output.SourceTopologyChanged(*source))
    {
        if (m_Initialized)
        {
            // Has to run before ResetBindings, because it writes through the old bindings. Without
            // it the new bindings would read animated values from the scene and keep them as
            // defaults.
            RestoreDefaultValues();
            ResetBindings();
            BuildControllerBindings();
            BindPlayables();
        }
    }
    else if (m_Initialized)
    {
        RefreshEvalConstant();
        // A state entered in the graph's frame gave a clip playable a clip it has not bound.
        if (source->m_SubtreeNeedsRebind)
            BindPlayables();
    }
    CollectControllerPlayablesIfChanged();
}

void Animator::EvaluateAnimationOutput(AnimationPlayableOutput& output, int sourcePort)
{
    (void)sourcePort;
    OnOutputEvaluate(output);
}

void Animator::RestoreDefaultValues()
{
    const ControllerBindings* bindings = m_ControllerDataSet.bindings;
    // Nothing has been written without complete bindings and skeleton data, so there is nothing to
    // put back.
    if (bindings == nullptr || bindings->values == nullptr || bindings->values->values == nullptr ||
        m_AvatarDataSet.skeleton == nullptr)
        return;
    kestrane::ValueArray& defaults = *bindings->values->values;
    // Curve-driven parameters keep the value the controller holds now.
    AnimatorControllerPlayable* own = GetOwnControllerPlayable();
    // A float binding's attribute doubles as the parameter ID. If the controller knows it, its
    // current value replaces the stored default, so the write below does not undo a parameter. The
    // loop stops at the shorter of the two counts.
    if (own != nullptr && GetRuntimeAnimatorController() != nullptr && m_ControllerDataSet.set != nullptr)
        for (uint64_t i = 0; i < m_ControllerDataSet.set->floatBindingCount && i < defaults.m_FloatCount; ++i)
        {
            float value = 0.0f;
            if (own->GetFloat(m_ControllerDataSet.set->floatBindings[i].attribute, value) ==
                kParameterDone)
                defaults.m_FloatValues[i] = value;
        }
    // Set around the writes because they can trigger messages to this Animator. Initialize, Build,
    // ClearInternalState and the asset handlers that check the bit return at once, so the bindings
    // stay alive until the writes end.
    m_InternalBits |= kWriting;
    WriteFloatBindings(*bindings, defaults);
    WriteObjectReferenceBindings(*bindings, defaults);
    WriteIntBindings(*bindings, defaults);
    const kestrane::AvatarConstant* avatar = m_AvatarDataSet.constant;
    const SkeletonTransformBindings& skeleton = *m_AvatarDataSet.skeleton;
    // For a humanoid avatar the whole default pose is written first. The transform bindings come
    // after it, so where both cover a transform the bound default wins.
    if (avatar != nullptr && !avatar->m_Human.IsNull() && skeleton.nodeCount > 0 && skeleton.defaultPose != nullptr)
        WritePoseToSkeletonTransforms(skeleton, *skeleton.defaultPose, 1, 0);
    WriteTransformBindings(*bindings, m_TransformWrites, defaults,
                           m_ApplyRootMotion ? m_GameObject->GetTransformPtr() : nullptr, 0);
    m_InternalBits &= ~uint32_t(kWriting);
}

// ---- Culling

void Animator::OnRendererEvent(void* userData, Object* sender, int eventKind)
{
    // userData is the Animator that SetupCulling registered with the renderer.
    Animator& self = *static_cast<Animator*>(userData);
    switch (eventKind)
    {
    // One visible renderer settles the question, while losing one requires asking the others;
    // hence the direct call here and the recount in the next case.
    case 0:
        self.SetVisible(true);
        break;
    case 1:
        self.RecomputeVisible();
        break;
    case kObjectWillDestroyEvent:
        for (size_t i = 0; i < self.m_VisibilityRenderers.size(); ++i)
            if (self.m_VisibilityRenderers[i] == sender->GetInstanceID())
            {
                // Removal by swapping in the last entry; the order of this list carries no
                // meaning.
                self.m_VisibilityRenderers[i] = self.m_VisibilityRenderers.back();
                self.m_VisibilityRenderers.pop_back();
                break;
            }
        // The dying renderer is already off the list, so the recount does not include it.
        Object::RemoveEvent(sender, &OnRendererEvent, &self);
        self.RecomputeVisible();
        break;
    default:
        break;
    }
}

void Animator::SetupCulling()
{
    if (m_GameObject == nullptr || !m_GameObject->IsActive())
        return;
    // Starts from nothing, so a repeated call, such as after a renderer was added, does not
    // register a listener twice.
    RemoveVisibilityListeners();
    if (m_CullingMode == animator::kCullAlwaysAnimate)
    {
        // No listeners are needed in this mode: the Animator counts as visible whatever its
        // renderers do.
        m_Visible = true;
        return;
    }
    // Searches the object itself and everything below it for renderers to listen to.
    dynamic_array<Transform*> stack(kMemTempAlloc);
    if (Transform* own = m_GameObject->GetTransformPtr())
        stack.push_back(own);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        if (Renderer* renderer = transform->GetGameObject().QueryComponent<Renderer>())
        {
            Object::AddEvent(renderer, &OnRendererEvent, this);
            m_VisibilityRenderers.push_back(renderer->GetInstanceID());
        }
        for (int c = transform->GetChildrenCount() - 1; c >= 0; --c)
            stack.push_back(transform->GetChild(c));
    }
    // With no renderer found the result is false, so in the complete culling mode such an Animator
    // is paused.
    RecomputeVisible();
}

void Animator::RecomputeVisible()
{
    bool visible = false;
    // IDs that no longer resolve are skipped, and an empty list gives not visible.
    for (InstanceID id : m_VisibilityRenderers)
        if (Renderer* renderer = object_cast<Renderer>(Object::IDToPointer(id)))
            visible = visible || animator::RendererInSceneAndVisible(*renderer);
    SetVisible(visible);
}

void Animator::SetVisible(bool visible)
{
    // Taken before m_Visible is overwritten, since the code below acts on the change and not on
    // the state.
    const bool becameVisible = !m_Visible && visible;
    m_Visible = visible;
    // While disabled the new state is just recorded; no build, no play state change and no
    // catch-up happens.
    if (!IsActiveAndEnabled())
        return;
    if (becameVisible && Prepare() && m_AvatarDataSet.workspace != nullptr)
    {
        // The update that follows evaluates an Animator that was culled while it was away.
        m_AvatarDataSet.workspace->pendingEvaluation = true;
        m_AvatarDataSet.workspace->writtenThisFrame = false;
    }
    ApplyCullingPlayState();
    // Culled completely, it missed its updates: it catches up at once, alone.
    if (becameVisible && m_CullingMode == animator::kCullCompletely && IsPlayingWorld() && m_Initialized)
    {
        // Runs both update passes for this Animator's own live outputs. The collected list keeps
        // dead outputs out of them.
        dynamic_array<PlayableOutput*> outputs(kMemTempAlloc);
        for (const BoundOutput& entry : m_BoundOutputs)
            if (PlayableOutput* output = entry.output.Resolve())
                outputs.push_back(output);
        const bool forced = !GetEnabled();
        UpdatePass1(outputs, forced);
        UpdatePass2(outputs, forced);
    }
}

void Animator::ApplyCullingPlayState()
{
    if (!IsPlayingWorld())
        return;
    // Pausing needs both conditions: an unseen Animator in another culling mode keeps playing. It
    // is the source playables that pause, not the graph, which other outputs may share.
    const bool pause = !m_Visible && m_CullingMode == animator::kCullCompletely;
    for (const BoundOutput& entry : m_BoundOutputs)
        if (Playable* source = entry.output.IsValid() ? entry.target->GetSourcePlayable() : nullptr)
        {
            if (pause)
                source->Pause();
            else
                source->Play();
        }
}

void Animator::RemoveVisibilityListeners()
{
    // The renderers hold a raw pointer to this Animator, so each live one must drop it before the
    // list is forgotten. Destroyed ones resolve to null and are skipped.
    for (InstanceID id : m_VisibilityRenderers)
        if (Object* renderer = Object::IDToPointer(id))
            Object::RemoveEvent(renderer, &OnRendererEvent, this);
    m_VisibilityRenderers.clear();
}

void Animator::ReleaseAnimatedRenderers()
{
    // Removing the custom properties lets the renderers show their materials' own values again.
    // Renderers destroyed in the meantime are skipped.
    for (InstanceID id : m_AnimatedRenderers)
        if (Renderer* renderer = object_cast<Renderer>(Object::IDToPointer(id)))
            renderer->SetCustomProperties(nullptr);
    m_AnimatedRenderers.clear();
}

// ---- Lifecycle

void Animator::AddToManager()
{
    // Creates just the graph and the playable; bindings wait for Build or Prepare.
    if (!IsActiveAndEnabled() || GetRuntimeAnimatorController() == nullptr)
        return;
    if (!m_Graph.IsValid())
        CreatePrivateGraph();
    if (GetOwnControllerPlayable() == nullptr)
        CreateControllerPlayable();
    if (PlayableGraph* graph = Graph(); graph != nullptr && IsPlayingWorld())
        graph->Play();
}

void Animator::RemoveFromManager()
{
    // Leaves the graph running if the component is in fact still active and enabled.
    if (PlayableGraph* graph = Graph(); graph != nullptr && !IsActiveAndEnabled())
        graph->Stop();
}

void Animator::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // Works from its own list of IDs, so it does not need the bindings that the next call frees.
    ReleaseAnimatedRenderers();
    ClearInternalState();
    // Otherwise renderer events would keep reaching a disabled Animator. SetupCulling registers
    // the listeners again with the next Initialize.
    RemoveVisibilityListeners();
}

void Animator::PrepareDestroy()
{
    Super::PrepareDestroy();
    // Comes first among the Animator's own steps: it waits for a running job before the data that
    // job may read is freed here and below.
    ClearInternalState();
    m_StreamHandles.Teardown();
    FreeSavedControllerValues();
    if (GetOwnControllerPlayable() != nullptr)
        DestroyControllerPlayable();
    // DestroyControllerPlayable removes the graph itself just when no controller is assigned, so a
    // remaining graph is dealt with here.
    if (m_Graph.IsValid())
        DestroyPrivateGraph();
    m_ControllerPlayableHandle = HPlayable{};
    m_Users.Clear();
    RemoveVisibilityListeners();
    // Iterates over a copy because OnTargetDestroyed may lead back to RemoveBoundOutput, which
    // erases from m_BoundOutputs.
    const dynamic_array<BoundOutput> outputs(m_BoundOutputs);
    for (const BoundOutput& entry : outputs)
        if (entry.output.IsValid())
            entry.target->OnTargetDestroyed(this);
    m_BoundOutputs.clear();
}

const dynamic_array<int32_t>* Animator::GetStateMachineBehaviours() const
{
    AnimatorControllerPlayable* own = GetOwnControllerPlayable();
    if (m_GameObject == nullptr || GetRuntimeAnimatorController() == nullptr || own == nullptr)
        return nullptr;
    // Points into the playable, so it is valid no longer than the playable. Null means there is no
    // own controller running, which differs from an empty list.
    return &own->GetStateMachineBehaviours();
}

// ---- Messages

void Animator::OnDidModifyAnimatorController()
{
    if ((m_InternalBits & kWriting) != 0)
        return;
    // Nothing is rebuilt here. With m_Initialized false and the playable gone, the next Prepare
    // creates both from the changed controller.
    ClearInternalState();
    DestroyControllerPlayable();
}

void Animator::OnDidModifyOverrideClip()
{
    if ((m_InternalBits & kWriting) != 0)
        return;
    // The playables stay alive, so the state machines keep their place while clips are exchanged.
    // RefreshClips must precede BuildControllerBindings, which collects the clips from the
    // playables.
    CollectControllerPlayables();
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        playable->RefreshClips();
    // Other clips can bind other targets with the same counts, which the shape test in
    // BuildControllerBindings could not tell apart.
    FreeSavedControllerValues();
    ResetBindings();
    BuildControllerBindings();
    BindPlayables();
}

void Animator::OnDidModifyMotion()
{
    if ((m_InternalBits & kWriting) != 0)
        return;
    // The changed clip may bind different values, so defaults saved for its old curves are
    // dropped. The message is then passed on to this Animator's own users.
    FreeSavedControllerValues();
    ClearInternalState();
    m_Users.SendMessage(kDidModifyMotion);
}

void Animator::OnDidDeleteMotion()
{
    if ((m_InternalBits & kWriting) != 0)
        return;
    ClearInternalState();
    m_Users.SendMessage(kDidDeleteMotion);
}

void Animator::OnDidChangeMotionEvents(AnimationClip* clip)
{
    // Lets an event added to a clip after binding take effect without a rebuild.
    if (clip != nullptr && !clip->GetEvents().empty())
        m_HasAnimationEvents = true;
}

void Animator::OnDidModifyAvatar()
{
    if ((m_InternalBits & kWriting) != 0)
        return;
    m_AvatarRoot = kInstanceIDNone;
    // Discards data derived from the old avatar; the next Prepare builds against the current one.
    ClearInternalState();
}

void Animator::OnDidAddComponent(Component* component)
{
    // Listeners are registered per renderer, so a new one is unknown until the search is repeated.
    // Other components do not affect visibility.
    if (object_cast<Renderer>(component) != nullptr)
        SetupCulling();
}

// ---- Parameters

template <class Operation> int32_t Animator::SetParameter(Operation operation)
{
    if (m_BoundOutputs.empty())
        return kNoBoundOutputs;
    // Collected on demand, since a parameter may be set before the first evaluation.
    if (m_ControllerPlayables.empty())
        CollectControllerPlayables();
    // The operation runs on each collected controller playable, not just the own one, and the
    // result codes are combined with OR. With none collected, this start value is returned.
    int32_t code = kNoControllerPlayables;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        code |= operation(*playable);
    return code;
}

int32_t Animator::SetFloat(int32_t id, float value)
{
    return SetParameter([&](AnimatorControllerPlayable& playable) { return playable.SetFloat(uint32_t(id), value); });
}

int32_t Animator::SetBool(int32_t id, bool value)
{
    return SetParameter([&](AnimatorControllerPlayable& playable) { return playable.SetBool(uint32_t(id), value); });
}

int32_t Animator::SetTrigger(int32_t id)
{
    return SetParameter([&](AnimatorControllerPlayable& playable) { return playable.SetTrigger(uint32_t(id)); });
}

int32_t Animator::ResetTrigger(int32_t id)
{
    return SetParameter([&](AnimatorControllerPlayable& playable) { return playable.ResetTrigger(uint32_t(id)); });
}

AnimatorControllerPlayable* Animator::FirstControllerPlayable()
{
    if (m_BoundOutputs.empty())
        return nullptr;
    // Getters read from one playable while setters write to all of them. The own controller's
    // output stands first in m_BoundOutputs, so its playable is normally the one asked.
    if (m_ControllerPlayables.empty())
        CollectControllerPlayables();
    return m_ControllerPlayables.empty() ? nullptr : m_ControllerPlayables[0];
}

int Animator::GetLayerCount()
{
    AnimatorControllerPlayable* playable = FirstControllerPlayable();
    return playable != nullptr ? playable->GetLayerCount() : 0;
}

float Animator::GetLayerWeight(int layer)
{
    AnimatorControllerPlayable* playable = FirstControllerPlayable();
    // A weight of -1 reports that there is no controller playable, as 0 would be an ordinary
    // weight.
    return playable != nullptr ? playable->GetLayerWeight(layer) : -1.0f;
}

bool Animator::GetAnimatorStateInfo(int layer, int which, AnimatorStateInfo& info)
{
    AnimatorControllerPlayable* playable = FirstControllerPlayable();
    return playable != nullptr && playable->GetAnimatorStateInfo(layer, which, info);
}

int Animator::GetAnimatorClipInfoCount(int layer, bool current)
{
    AnimatorControllerPlayable* playable = FirstControllerPlayable();
    return playable != nullptr ? playable->GetClipCount(layer, current) : 0;
}

void Animator::GetAnimatorClipInfo(int layer, bool current, dynamic_array<AnimatorClipInfo, 4>& clips)
{
    static_assert(alignof(AnimatorClipInfo) == 4, "the declaration's alignment");
    // Without a controller playable the array is left exactly as the caller passed it.
    if (AnimatorControllerPlayable* playable = FirstControllerPlayable())
        playable->GetAnimatorClipInfo(layer, current, clips);
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    // The stored reference is looked up on each call, so callers keep the result in a local. Null
    // covers both no controller and one that does not resolve to the expected type.
    return object_cast<RuntimeAnimatorController>(m_Controller.Dereference());
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // Compares IDs rather than objects, so the stored controller need not be looked up to see that
    // nothing changes.
    if (m_Controller.GetInstanceID() == (controller != nullptr ? controller->GetInstanceID() : kInstanceIDNone))
        return;
    ClearInternalState();
    // Assigned before DestroyControllerPlayable, which reads it to decide whether the private
    // graph is still needed.
    m_Controller = controller;
    // The old controller's playable goes: the next build makes one for the new controller.
    DestroyControllerPlayable();
    if (IsActiveAndEnabled())
    {
        // An active Animator is rebuilt at once; an inactive one waits for its next build.
        AddToManager();
        Build();
    }
}

Avatar* Animator::GetAvatar() const
{
    return object_cast<Avatar>(m_Avatar.Dereference());
}

void Animator::SetAvatar(Avatar* avatar)
{
    if (m_Avatar.GetInstanceID() == (avatar != nullptr ? avatar->GetInstanceID() : kInstanceIDNone))
        return;
    // Stored before the state is cleared; the build that follows, started by Prepare, reads the
    // new avatar and searches for its root again.
    m_Avatar = avatar;
    m_AvatarRoot = kInstanceIDNone;
    ClearInternalState();
}

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    using namespace animator;
    Super::Transfer(transfer);
    // The order of the calls and the alignment after each run of bools define the stored layout. A
    // changed layout needs a new version number and a branch for older data.
    transfer.SetVersion(3);
    transfer.TransferWithTypeString(m_Avatar, "m_Avatar", "PPtr<Avatar>");
    transfer.TransferWithTypeString(m_Controller, "m_Controller", "PPtr<RuntimeAnimatorController>");
    // The modes go through int32_t copies, so their stored width does not depend on the members'
    // type. When writing, the copy back changes nothing.
    int32_t cullingMode = m_CullingMode;
    transfer.Transfer(cullingMode, "m_CullingMode");
    m_CullingMode = cullingMode;
    int32_t updateMode = m_UpdateMode;
    transfer.Transfer(updateMode, "m_UpdateMode");
    m_UpdateMode = updateMode;
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorBoolFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kAnimatorBoolFlag);
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorBoolFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                      kAnimatorBoolFlag);
    transfer.Transfer(m_KeepAnimatorControllerStateOnDisable, "m_KeepAnimatorControllerStateOnDisable",
                      kAnimatorBoolFlag);
    transfer.Align();
    // Data up to version 2 holds a bool in place of the update mode: true becomes mode 1 and false
    // mode 0. If the field is missing, the bool keeps its start value, taken from the mode read
    // above.
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
    {
        bool animatePhysics = m_UpdateMode == kUpdatePhysics;
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        m_UpdateMode = animatePhysics ? kUpdatePhysics : 0;
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Animator)
