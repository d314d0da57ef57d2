/*
 * Serializes an animator controller asset and keeps the memory behind its data block. Transfer
 * reads the block into m_Allocator and drops it again if validation fails; AwakeFromLoad then
 * builds the animation set bindings from the surviving block and the clips, in the same allocator.
 * Since block and bindings share that allocator, a reset ends both, so the paths that drop data on
 * a live asset clear both pointers first. Motion changes and teardown are passed on to whoever
 * uses the controller.
 */
#include "Modules/Animation/AnimatorController.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Motion.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <new>
#include <type_traits>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AnimatorController, 91, kTypeNoFlags, &AnimatorController::InitializeClass,
                                      nullptr, nullptr)

namespace
{
// A record in memory takes at most this many bytes per stored byte (its pointer slot and padding included):
// a stored size above that for what remains of the stream is not believed.
constexpr uint64_t kMemoryPerStoredByte = 8;

template <class TransferFunction>
void TransferControllerBlock(TransferFunction& transfer, uint32_t& size, kestrane::ControllerConstant*& constant,
                             kestrane::memory::ChainedAllocator& allocator)
{
    transfer.Transfer(size, "m_ControllerSize");
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        // A type tree needs only the layout, so a stack temporary is walked and nothing is taken
        // from the allocator.
        if (constant == nullptr)
        {
            kestrane::ControllerConstant temporary;
            transfer.Transfer(temporary, "m_Controller");
            return;
        }
    }
    else if (constant == nullptr)
    {
        // Reached only while there is no block; a later read goes into the block already held and
        // reserves nothing.
        bool reserve = true;
        // With 100 bytes left in the stream, the largest size reserved is
        // sizeof(ControllerConstant) + 800. A larger one only loses the reservation: the constant
        // is still allocated and read below. The cast to 64 bits keeps the product from wrapping.
        if constexpr (kestrane::kIsReadingPass<TransferFunction>)
            reserve = size <= sizeof(kestrane::ControllerConstant) +
                                  kMemoryPerStoredByte * (uint64_t)transfer.GetCachedReader().GetRemaining();
        if (reserve)
            allocator.Reserve(size);
        if (void* memory = allocator.Allocate(sizeof(kestrane::ControllerConstant), 8))
            constant = new (memory) kestrane::ControllerConstant();
    }
    if (constant != nullptr)
        transfer.Transfer(*constant, "m_Controller");
    else
    {
        // Without memory for the block its fields are still transferred, into a temporary, so that
        // the stream stands at the right place for the names and clips that follow.
        kestrane::ControllerConstant temporary;
        transfer.Transfer(temporary, "m_Controller");
    }
}
} // namespace

AnimatorController::AnimatorController(MemLabelId label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_AnimationClips(kMemAnimation), m_Allocator(4096, label),
      m_StateMachineBehaviours(kMemAnimation)
{
}

// Observers are not notified here; PrepareDestroy does that through ClearData.
AnimatorController::~AnimatorController()
{
    m_StateMachineBehaviours.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.Clear();
    m_TOS.clear();
    m_Allocator.Reset();
    m_AnimationClips.clear_dealloc();
}

void AnimatorController::InitializeClass()
{
    // A changed and a deleted motion share one handler, as users of the controller have to react
    // to both.
    RegisterMessageCallback<&AnimatorController::OnDidModifyMotion>(kDidModifyMotion);
    RegisterMessageCallback<&AnimatorController::OnDidModifyMotion>(kDidDeleteMotion);
}

void AnimatorController::OnDidModifyMotion()
{
    NotifyControllerUsers(kDidModifyAnimatorController);
}

template <class TransferFunction> void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // Has to precede the block's transfer, which places the data behind its pointers in this
    // allocator.
    transfer.SetTransferAllocator(&m_Allocator);
    // A reference remap visits just the clip and behaviour lists; the block, names, ranges and
    // flag are skipped in that pass.
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        TransferControllerBlock(transfer, m_ControllerSize, m_Controller, m_Allocator);
        transfer.Transfer(m_TOS, "m_TOS");
    }
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Align();
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    transfer.Align();
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine");
        transfer.Align();
    }

    // The block's indices come from the file: a block that leaves what it indexes is not kept.
    if constexpr (kestrane::kIsReadingPass<TransferFunction>)
        if (m_Controller != nullptr &&
            !kestrane::ValidateControllerConstant(m_Controller, (uint32_t)m_AnimationClips.size()))
        {
            // Observers hear of it while the old block and bindings still exist, and only if
            // bindings had been built. The clips, names and behaviours just read are kept.
            if (m_AnimationSetBindings != nullptr)
                GetObservers().NotifyAll(0);
            m_Controller = nullptr;
            m_AnimationSetBindings = nullptr;
            m_ControllerSize = 0;
            m_Allocator.Reset();
        }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AnimatorController)

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // After a refused block m_Controller is null, so no bindings are made. Existing bindings are
    // kept on a repeated awake.
    if (m_AnimationSetBindings != nullptr || m_Controller == nullptr)
        return;
    RefreshClipUsers();
    m_AnimationSetBindings = CreateAnimationSetBindings(GetAnimationClips(), m_Allocator);
}

void AnimatorController::PrepareDestroy()
{
    ClearData();
    Super::PrepareDestroy();
}

void AnimatorController::ClearData()
{
    // Goes first, so that observers can let go of the block and bindings before their memory is
    // freed by the reset below.
    GetObservers().NotifyAll(0);
    m_AnimationSetBindings = nullptr;
    m_Controller = nullptr;
    m_ControllerSize = 0;
    m_TOS.clear();
    m_Allocator.Reset();
    m_AnimationClips.clear_dealloc();
    m_StateMachineBehaviours.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.Clear();
    m_MultiThreadedStateMachine = true;
}

core::string AnimatorController::StringFromID(uint32_t id) const
{
    const TOSMap::const_iterator found = m_TOS.find(id);
    // An unknown id gives an empty string and adds no entry to the map.
    return found != m_TOS.end() ? found->second : core::string();
}

RuntimeAnimatorController::AnimationClipVector AnimatorController::GetAnimationClips()
{
    GetControllerConstant();
    return m_AnimationClips;
}

// Takes the pointer as it is, with no copy and no validation: the block must live as long as the
// asset uses it, as memory from GetAllocatorForBuilding does. Bindings are left untouched and
// observers are not told.
void AnimatorController::SetControllerData(kestrane::ControllerConstant* constant, uint32_t size,
                                           const AnimationClipVector& clips, const TOSMap& names)
{
    m_Controller = constant;
    m_ControllerSize = size;
    m_AnimationClips = clips;
    m_TOS = names;
}
