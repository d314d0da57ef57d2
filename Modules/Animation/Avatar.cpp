/*
 * Loads, saves and releases an avatar asset whose data block lives in the object's own allocator.
 * Transfer makes the block when there is none, passes it and the other fields through the stream,
 * and on a reading pass completes the human index array and drops a block that fails validation. A
 * dropped block leaves m_Avatar null, which IsHuman tests before it looks further. Since m_Avatar
 * points into m_Allocator, the pointer has to be cleared whenever that allocator is reset. Users
 * in m_Users get the same message after a load and before destruction.
 */
#include "Modules/Animation/Avatar.h"

#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <new>
#include <type_traits>

MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", MessageIdentifier::kNoOptions);

ZORVA_IMPLEMENT_OBJECT(Avatar, 90, kTypeNoFlags)

namespace
{
// A record in memory takes at most this many bytes per stored byte (its pointer slot and padding included):
// a stored size above that for what remains of the stream is not believed.
constexpr uint64_t kAvatarBytesPerStoredByte = 8;

// A null or empty skeleton passes, because it has no node whose id would be looked up; only nodes
// without an id array fail.
bool SkeletonHasIDs(const kestrane::Skeleton* skeleton)
{
    return skeleton == nullptr || skeleton->m_Count == 0 || !skeleton->m_ID.IsNull();
}

// Entry i: the avatar-skeleton node of human-skeleton node i. Only an array of the wrong length is rebuilt; the
// old entries stay in the allocator, which frees whole blocks only.
void RebuildHumanSkeletonIndexArray(kestrane::AvatarConstant* avatar, RuntimeBaseAllocator& allocator)
{
    if (avatar == nullptr || avatar->m_Human.IsNull())
        return;
    const kestrane::Skeleton* human = avatar->m_Human->m_Skeleton.Get();
    const kestrane::Skeleton* target = avatar->m_AvatarSkeleton.Get();
    const uint32_t count = human != nullptr ? human->m_Count : 0;
    // With 20 human nodes and a stored count of 0 the array is rebuilt with 20 entries; a stored
    // count of 20 ends here, whatever the entries hold.
    if (count == 0 || count == avatar->m_HumanSkeletonIndexCount || !SkeletonHasIDs(human) || !SkeletonHasIDs(target))
        return;
    int32_t* entries = static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * (uint64_t)count, 4));
    if (entries == nullptr)
        return;
    std::memset(entries, 0, sizeof(int32_t) * count);
    kestrane::Skeleton empty;
    kestrane::BuildSkeletonIndexMap(entries, human, target != nullptr ? target : &empty);
    // Count and pointer change together and only once the entries are filled, so a failed
    // allocation leaves the old pair as it was.
    avatar->m_HumanSkeletonIndexCount = count;
    avatar->m_HumanSkeletonIndexArray = entries;
}
} // namespace

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(4096, label), m_Users(this)
{
}

Avatar::~Avatar()
{
    m_Users.Clear();
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

bool Avatar::IsHuman() const
{
    return m_Avatar != nullptr && !m_Avatar->m_Human.IsNull() && !m_Avatar->m_Human->m_Skeleton.IsNull() &&
           m_Avatar->m_Human->m_Skeleton->m_Count > 0;
}

void Avatar::SetAvatarData(kestrane::AvatarConstant* constant, uint32_t size, const TOSMap& names)
{
    // The block is kept by pointer and lives as long as m_Allocator's memory, while the names are
    // copied.
    m_Avatar = constant;
    m_AvatarSize = size;
    m_TOS = names;
}

template <class TransferFunction> void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.SetTransferAllocator(&m_Allocator);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    else
    {
        transfer.Transfer(m_AvatarSize, "m_AvatarSize");
        bool believable = true;
        if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
        {
            kestrane::AvatarConstant temporary;
            transfer.Transfer(m_Avatar != nullptr ? *m_Avatar : temporary, "m_Avatar");
        }
        else
        {
            if (m_Avatar == nullptr)
            {
                // With 100 bytes left in the stream, the largest size believed is the struct's own
                // size plus 800.
                if constexpr (kestrane::kIsReadingPass<TransferFunction>)
                    believable = m_AvatarSize <= sizeof(kestrane::AvatarConstant) +
                                                     kAvatarBytesPerStoredByte *
                                                         (uint64_t)transfer.GetCachedReader().GetRemaining();
                // A size that is not believed skips the reservation, but the block is still read
                // so that the fields after it come from the right place in the stream.
                if (believable)
                    m_Allocator.Reserve(m_AvatarSize);
                if (void* memory = m_Allocator.Allocate(sizeof(kestrane::AvatarConstant), 16))
                    m_Avatar = new (memory) kestrane::AvatarConstant();
            }
            if (m_Avatar != nullptr)
                transfer.Transfer(*m_Avatar, "m_Avatar");
            else
            {
                // Takes the block's place in the stream when the allocation failed, so m_TOS still
                // has its own position.
                kestrane::AvatarConstant temporary;
                transfer.Transfer(temporary, "m_Avatar");
            }
        }
        transfer.Transfer(m_TOS, "m_TOS");
        transfer.Transfer(m_HumanDescription, "m_HumanDescription");

        // The block's numbers come from the file: a block that leaves what it indexes is not kept, nor one whose
        // stored size the file cannot hold.
        if constexpr (kestrane::kIsReadingPass<TransferFunction>)
            if (m_Avatar != nullptr)
            {
                if (m_Avatar->m_HumanSkeletonIndexCount == 0)
                    RebuildHumanSkeletonIndexArray(m_Avatar, m_Allocator);
                if (!believable || !kestrane::ValidateAvatarConstant(m_Avatar))
                {
                    ErrorStringObject(
                        Format("The avatar data of '%s' is damaged and is not used.", GetName()).c_str(),
                        GetInstanceID());
                    // The pointer is cleared before its memory is released; m_TOS and
                    // m_HumanDescription keep what was read.
                    m_Avatar = nullptr;
                    m_AvatarSize = 0;
                    m_Allocator.Reset();
                }
            }
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Avatar)

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    RebuildHumanSkeletonIndexArray(m_Avatar, m_Allocator);
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Users.SendMessage(kDidModifyAvatar);
}

void Avatar::PrepareDestroy()
{
    // Sent before the base class prepares its own part, while m_Avatar and its block still exist
    // for a user that reads them.
    m_Users.SendMessage(kDidModifyAvatar);
    Super::PrepareDestroy();
}
