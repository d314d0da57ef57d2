#pragma once
// A billboard's shape and images: a small 2D mesh, its size, and the atlas rectangles of pre-rendered images
// taken around the vertical axis. The data is shared, reference counted and copied on write, so that render
// nodes and geometry jobs keep reading it while the main thread changes the asset. Renderers that use the
// asset hear of its destruction and of its loads through their asset-user link.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class AssetUser;
class Material;

class SharedBillboardData
{
public:
    explicit SharedBillboardData(MemLabelId label);
    SharedBillboardData(const SharedBillboardData& other, MemLabelId label);

    static SharedBillboardData* Create(MemLabelId label);
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release frees the data.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    float width = 0.0f;
    float height = 0.0f;
    float bottom = 0.0f;
    // Per image its atlas rectangle; negative third and fourth components mark an image stored rotated.
    dynamic_array<Vector4f> imageTexCoords;
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;

private:
    std::atomic<int32_t> m_RefCount{1};
    MemLabelId m_Label;
};

class BillboardAsset : public NamedObject
{
    ZORVA_DECLARE_OBJECT(BillboardAsset, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    BillboardAsset(MemLabelId label, ObjectCreationMode mode);
    ~BillboardAsset() override;

    // Tells the users, then lets go of them and of the data.
    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Stored triangles are kept only whole and over vertices that exist: the expansion adds each index to its
    // instance's first vertex, so a bad one would reach into another instance or past the buffer.
    void CheckConsistency() override;
    void Reset() override;

    // One more reference for the caller, which releases it.
    SharedBillboardData* GetSharedData() const;
    const SharedBillboardData& GetData() const { return *m_Data; }
    // The data this asset alone holds, copied first when others hold it too.
    SharedBillboardData& GetWritableData();
    AABB GetBounds() const;
    // Centre (0, bottom + height / 2, 0), extent (width / 2, height / 2, width / 2).
    static AABB BoundsOf(const SharedBillboardData& data);

    Material* GetMaterial() const;
    InstanceID GetMaterialID() const { return m_Material.GetInstanceID(); }
    void SetMaterial(Material* material);

    void AddUser(IntrusiveListNode<AssetUser>& node) { m_Users.push_back(node); }
    // Users hear that the asset changed (its bounds may have).
    void NotifyUsersChanged();

private:
    SharedBillboardData* m_Data;
    PPtr<Material> m_Material;
    IntrusiveList<AssetUser> m_Users;
};
