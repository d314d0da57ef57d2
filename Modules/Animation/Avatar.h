#pragma once
// The asset of one rig: its avatar data block (read in place by the animation runtime) in memory of its own
// allocator, the size of the block's image, the path texts by hash and the human description the rig was set
// up from. Its users (Animators) hear "OnDidModifyAvatar" when it was loaded again and before it goes.

#include "Modules/Animation/HumanDescription.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UserList.h"

#include <map>

namespace kestrane
{
struct AvatarConstant;
}
class MessageIdentifier;

extern MessageIdentifier kDidModifyAvatar;

class Avatar : public NamedObject
{
    ZORVA_DECLARE_OBJECT(Avatar, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    typedef std::map<uint32_t, core::string> TOSMap;

    Avatar(MemLabelId label, ObjectCreationMode mode);
    ~Avatar() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;
    // Rebuilds a human skeleton index array whose length is not the human skeleton's node count.
    void CheckConsistency() override;

    kestrane::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    bool IsAvatarValid() const { return m_Avatar != nullptr; }
    bool IsHuman() const;
    const HumanDescription& GetHumanDescription() const { return m_HumanDescription; }
    HumanDescription& GetHumanDescription() { return m_HumanDescription; }
    const TOSMap& GetTOS() const { return m_TOS; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    const kestrane::memory::ChainedAllocator& GetAllocator() const { return m_Allocator; }

    // Data builders fill a new asset through these: the block must come from GetAllocatorForBuilding.
    kestrane::memory::ChainedAllocator& GetAllocatorForBuilding() { return m_Allocator; }
    void SetAvatarData(kestrane::AvatarConstant* constant, uint32_t size, const TOSMap& names);

    UserList& GetUserList() { return m_Users; }
    void AddUserLink(UserList& users) { UserList::Link(users, m_Users); }

private:
    kestrane::memory::ChainedAllocator m_Allocator;
    kestrane::AvatarConstant* m_Avatar = nullptr;
    TOSMap m_TOS;
    HumanDescription m_HumanDescription;
    uint32_t m_AvatarSize = 0;
    UserList m_Users;
};
