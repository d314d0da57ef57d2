/*
 * Keeps a billboard's shape in a reference-counted block that the asset shares with the code that
 * draws it. Changes to the shape go through GetWritableData, which moves the asset to a private
 * copy when others hold the block, so they never see a half-written shape. Transfer fills the
 * block on reading, CheckConsistency drops triangles that cannot be drawn, and AwakeFromLoad tells
 * the linked users. The asset's own reference is given back in the destructor.
 */
#include "Runtime/Graphics/Billboard/BillboardAsset.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/AssetUser.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT(BillboardAsset, 226, kTypeNoFlags)

SharedBillboardData::SharedBillboardData(MemLabelId label)
    : imageTexCoords(label), vertices(label), indices(label), m_Label(label)
{
}

// The copy starts with a count of one, whatever the source's count is.
SharedBillboardData::SharedBillboardData(const SharedBillboardData& other, MemLabelId label)
    : width(other.width), height(other.height), bottom(other.bottom), imageTexCoords(other.imageTexCoords),
      vertices(other.vertices), indices(other.indices), m_Label(label)
{
}

SharedBillboardData* SharedBillboardData::Create(MemLabelId label)
{
    return ZORVA_NEW(SharedBillboardData, label)(label);
}

void SharedBillboardData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label lives inside the object, so it is copied out before the delete destroys it.
        const MemLabelId label = m_Label;
        ZORVA_DELETE(this, label);
    }
}

template <class TransferFunction> void BillboardAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Reading overwrites the fields in place, so the block is first detached from other holders;
    // writing leaves it shared.
    if (transfer.IsReading())
        GetWritableData();
    SharedBillboardData& data = *m_Data;
    transfer.Transfer(data.width, "width");
    transfer.Transfer(data.bottom, "bottom");
    transfer.Transfer(data.height, "height");
    transfer.Transfer(data.imageTexCoords, "imageTexCoords");
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // Older data kept a flag per image instead of the negated size; a flag list of another length counts
        // over the common part only.
        dynamic_array<uint8_t> rotated(kMemTempAlloc);
        transfer.Transfer(rotated, "rotated");
        transfer.Align();
        // The rectangles must already be loaded, since the flags only flip their signs: with 4
        // rectangles and 3 flags the fourth stays as read.
        const size_t common = std::min(rotated.size(), data.imageTexCoords.size());
        for (size_t i = 0; i < common; ++i)
            if (rotated[i] != 0)
            {
                data.imageTexCoords[i].z = -data.imageTexCoords[i].z;
                data.imageTexCoords[i].w = -data.imageTexCoords[i].w;
            }
    }
    transfer.Transfer(data.vertices, "vertices");
    transfer.Align();
    transfer.Transfer(data.indices, "indices");
    transfer.Align();
    transfer.Align();
    transfer.Transfer(m_Material, "material");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BillboardAsset)

BillboardAsset::BillboardAsset(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Data(SharedBillboardData::Create(label))
{
}

BillboardAsset::~BillboardAsset()
{
    if (m_Data != nullptr)
        m_Data->Release();
}

void BillboardAsset::PrepareDestroy()
{
    // The front is read afresh on each pass and unlinked before the call, so a callback may unlink
    // other nodes without upsetting the loop.
    while (IntrusiveListNode<AssetUser>* node = m_Users.front())
    {
        node->RemoveFromList();
        if (AssetUser* user = node->GetData())
            user->OnAssetDeleted();
    }
    Super::PrepareDestroy();
}

void BillboardAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NotifyUsersChanged();
}

void BillboardAsset::CheckConsistency()
{
    Super::CheckConsistency();
    // This pass only reads, so sound data is not copied.
    const SharedBillboardData& stored = *m_Data;
    const size_t vertexCount = stored.vertices.size();
    bool sound = stored.indices.size() % 3 == 0;
    for (uint16_t index : stored.indices)
        sound = sound && index < vertexCount;
    if (sound)
        return;
    // The vertex count still holds, as a copy has the same vertices, but `stored` may now refer to
    // a freed block. With 4 vertices and indices 0 1 2 0 1 4 3, the first triangle stays, the
    // second goes because of the 4, and the lone 3 is dropped.
    SharedBillboardData& data = GetWritableData();
    dynamic_array<uint16_t> kept(GetMemoryLabel());
    for (size_t t = 0; t + 3 <= data.indices.size(); t += 3)
        if (data.indices[t] < vertexCount && data.indices[t + 1] < vertexCount && data.indices[t + 2] < vertexCount)
            for (size_t k = t; k < t + 3; ++k)
                kept.push_back(data.indices[k]);
    data.indices = kept;
}

void BillboardAsset::Reset()
{
    Super::Reset();
    // The material is left as it is.
    SharedBillboardData& data = GetWritableData();
    data.width = data.height = data.bottom = 0.0f;
    data.imageTexCoords.clear();
    data.vertices.clear();
    data.indices.clear();
}

SharedBillboardData* BillboardAsset::GetSharedData() const
{
    m_Data->AddRef();
    return m_Data;
}

SharedBillboardData& BillboardAsset::GetWritableData()
{
    // With a count of 3, the asset moves to a copy counted 1 and the old block drops to 2. The
    // copy is made before the release, which could free the source.
    if (m_Data->GetRefCount() != 1)
    {
        SharedBillboardData* copy = ZORVA_NEW(SharedBillboardData, GetMemoryLabel())(*m_Data, GetMemoryLabel());
        m_Data->Release();
        m_Data = copy;
    }
    return *m_Data;
}

AABB BillboardAsset::BoundsOf(const SharedBillboardData& data)
{
    // Width 2, height 4 and bottom -1 give centre (0, 1, 0) and extent (1, 2, 1), so y runs from
    // -1 to 3. The width also serves as depth because the shape turns about the vertical axis.
    return AABB(Vector3f(0, data.bottom + data.height * 0.5f, 0),
                Vector3f(data.width * 0.5f, data.height * 0.5f, data.width * 0.5f));
}

AABB BillboardAsset::GetBounds() const
{
    return BoundsOf(*m_Data);
}

Material* BillboardAsset::GetMaterial() const
{
    return m_Material;
}

void BillboardAsset::SetMaterial(Material* material)
{
    m_Material = PPtr<Material>(material);
}

void BillboardAsset::NotifyUsersChanged()
{
    const IntrusiveListNode<AssetUser>* end = m_Users.end();
    for (IntrusiveListNode<AssetUser>* node = m_Users.front(); node != nullptr && node != end;)
    {
        // The next node is read before the call, so a user may unlink its own node in the
        // callback, but not the one after it.
        IntrusiveListNode<AssetUser>* next = node->GetNext();
        if (AssetUser* user = node->GetData())
            user->OnAssetBoundsChanged();
        node = next;
    }
}
