#pragma once
// Which parts of a character an animation layer may drive: one value per humanoid body part, and transform
// paths with weights for generic hierarchies. Controllers that use a mask hear "OnDidModifyMotion" when it
// was loaded.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

struct TransformMaskElement
{
    core::string m_Path;
    float m_Weight = 0.0f;

    static const char* GetTypeString() { return "TransformMaskElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

class AvatarMask : public NamedObject
{
    ZORVA_DECLARE_OBJECT(AvatarMask, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr uint32_t kBodyPartCount = 13;

    AvatarMask(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;

    const dynamic_array<uint32_t>& GetMask() const { return m_Mask; }
    dynamic_array<uint32_t>& GetMask() { return m_Mask; }
    const dynamic_array<TransformMaskElement>& GetElements() const { return m_Elements; }
    dynamic_array<TransformMaskElement>& GetElements() { return m_Elements; }

    UserList& GetUserList() { return m_Users; }
    void AddUserLink(UserList& users) { UserList::Link(users, m_Users); }

private:
    dynamic_array<uint32_t> m_Mask;
    dynamic_array<TransformMaskElement> m_Elements;
    UserList m_Users;
};
