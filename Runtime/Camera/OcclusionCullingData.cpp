/*
 * Owns a tome from loading to unloading and converts it to and from stored bytes. Reading passes
 * the bytes to LoadTome; writing copies them back out of the live tome. Every unload goes through
 * ReleaseHandle, which LoadTome, PrepareDestroy and the destructor all call.
 */
#include "Runtime/Camera/OcclusionCullingData.h"

#include "Platform/Umbra/UmbraKit.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <climits>
#include <cstring>
#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(OcclusionCullingData, 363, kTypeNoFlags)

template <class TransferFunction> void OcclusionScene::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(indexRenderers, "indexRenderers");
    transfer.Transfer(sizeRenderers, "sizeRenderers");
    transfer.Transfer(indexPortals, "indexPortals");
    transfer.Transfer(sizePortals, "sizePortals");
    transfer.Transfer(scene, "scene");
}

OcclusionCullingData::OcclusionCullingData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Scenes(kMemDynamicArray)
{
}

OcclusionCullingData::~OcclusionCullingData()
{
    ReleaseHandle();
}

void OcclusionCullingData::PrepareDestroy()
{
    Super::PrepareDestroy();
    ReleaseHandle();
}

void OcclusionCullingData::ReleaseHandle()
{
    // Makes a second call harmless, as when the destructor follows PrepareDestroy.
    if (m_Tome == nullptr)
        return;
    RendererScene& scene = GetRendererScene();
    // Has to precede the unload, or the renderer scene could go on using a tome that is gone.
    if (scene.GetOcclusionData() == m_Tome)
        scene.RequestOcclusionRebind();
    if (IUmbra* umbra = GetIUmbra())
        umbra->UnloadTome(m_Tome);
    m_Tome = nullptr;
}

void OcclusionCullingData::LoadTome(const void* data, size_t size)
{
    // The old tome goes first, whatever follows: empty bytes or a missing module leave the object
    // with none.
    ReleaseHandle();
    IUmbra* umbra = GetIUmbra();
    if (umbra != nullptr && size != 0)
        m_Tome = umbra->LoadTome(data, size);
}

const OcclusionScene* OcclusionCullingData::FindScene(const GUID& scene) const
{
    for (const OcclusionScene& record : m_Scenes)
        if (record.scene == scene)
            return &record;
    return nullptr;
}

int32_t OcclusionCullingData::GetStaticRendererCount() const
{
    // Summed in 64 bits so the 32-bit sizes cannot overflow, then clamped: a total of 2147483648
    // returns 2147483647, and a negative one returns 0.
    int64_t count = 0;
    for (const OcclusionScene& record : m_Scenes)
        count += record.sizeRenderers;
    return count < 0 ? 0 : (count > INT32_MAX ? INT32_MAX : int32_t(count));
}

template <class TransferFunction> void OcclusionCullingData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    if (transfer.IsReading())
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        transfer.Transfer(bytes, "m_PVSData");
        bool present = true;
        // Only this reader is asked whether the property was there. If it was absent, the current
        // tome is kept; loading the empty array would release it.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            present = transfer.DidReadLastProperty();
        transfer.Align();
        if (present)
            LoadTome(bytes.data(), bytes.size());
    }
    else
    {
        // Stays empty without a tome or module, and is still written, so the field order is the
        // same in both cases.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        IUmbra* umbra = GetIUmbra();
        if (m_Tome != nullptr && umbra != nullptr)
        {
            const size_t size = umbra->GetTomeSize(m_Tome);
            bytes.resize_uninitialized(size);
            if (size != 0)
                std::memcpy(bytes.data(), m_Tome->data, size);
        }
        transfer.Transfer(bytes, "m_PVSData");
        transfer.Align();
    }
    transfer.Transfer(m_Scenes, "m_Scenes");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(OcclusionCullingData)
