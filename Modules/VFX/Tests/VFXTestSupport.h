/*
 * Gives a test its visual-effect assets and the byte-level helpers to check them. Objects made
 * through the fixture are recorded in one list, and tear-down destroys what that list holds, so a
 * test that creates an object itself adds it there. WriteObject and ReadObject form a round trip
 * through serialized bytes. Element feeds CPUDesc, which feeds Buffer, while Words and Steps turn
 * results into plain vectors that can be compared with literals. FillAsset writes straight into an
 * asset's lists and uses the same builders for its buffer descriptions.
 */
#pragma once
// Shared by the visual-effect tests: assets made from code and destroyed after each test, their stored bytes,
// and small builders of layout elements, buffer descriptions and attribute buffers.

#include "Modules/VFX/Public/VFXAttributeBuffer.h"
#include "Modules/VFX/Public/VFXValueContainer.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vfxtest
{
class VisualEffectAssetTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Objects go before the engine tear-down in the base class. The list is not cleared here,
        // so a derived fixture or a test that destroys an object earlier must also take it out of
        // m_Objects, or it would be destroyed twice.
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    VisualEffectAsset& NewAsset()
    {
        m_Objects.push_back(CreateObjectFromCode<VisualEffectAsset>());
        return *static_cast<VisualEffectAsset*>(m_Objects.back());
    }
    std::vector<Object*> m_Objects;
};

inline std::vector<uint8_t> WriteObject(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(object, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The fast read of the whole of bytes; false when it ends anywhere else.
inline bool ReadObject(Object& object, const std::vector<uint8_t>& bytes)
{
    // The cache reads from data, so data is declared first and outlives it.
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    return ReadObjectFast(object, cache, 0, data.size()) == bytes.size();
}

inline int32_t Name(const char* text)
{
    return FastPropertyName(text).index;
}

// The element offset comes before bucket and structure here, while Make takes it last.
// Element("position", kVFXValueFloat3, 0, 0, 3) is therefore element 0, bucket 0, structure 3.
inline VFXLayoutElementDesc Element(const char* name, int32_t type, uint32_t element, uint32_t bucket = 0,
                                    uint32_t structure = 0)
{
    return VFXLayoutElementDesc::Make(name, type, bucket, structure, element);
}

inline VFXCPUBufferDesc CPUDesc(uint32_t capacity, uint32_t stride, std::initializer_list<VFXLayoutElementDesc> layout,
                                std::initializer_list<uint32_t> initialData = {})
{
    VFXCPUBufferDesc desc;
    desc.capacity = capacity;
    desc.stride = stride;
    for (const VFXLayoutElementDesc& element : layout)
        desc.layout.push_back(element);
    for (uint32_t word : initialData)
        desc.initialData.data.push_back(word);
    return desc;
}

inline VFXAttributeBuffer Buffer(uint32_t capacity, uint32_t stride, std::initializer_list<VFXLayoutElementDesc> layout)
{
    VFXAttributeBuffer buffer;
    buffer.InitFromDesc(CPUDesc(capacity, stride, layout));
    return buffer;
}

inline std::vector<uint32_t> Words(const VFXAttributeBuffer& buffer)
{
    return std::vector<uint32_t>(buffer.GetData().begin(), buffer.GetData().end());
}

inline std::vector<uint32_t> Steps(const dynamic_array<VFXAttributeBuffer::CopyStep>& steps)
{
    std::vector<uint32_t> flat;
    for (const VFXAttributeBuffer::CopyStep& step : steps)
        flat.insert(flat.end(), {step.count, step.sourceOffset, step.destinationOffset});
    return flat;
}
} // namespace vfxtest

namespace vfxtest
{
// An asset with something in every list: two value expressions and a curve and a gradient bake, one entry in
// each sheet list, an exposed name, a GPU and two CPU buffers, an event and two systems with tasks.
inline void FillAsset(VisualEffectAsset& asset)
{
    // Entries are appended and nothing is cleared, so the asset should be fresh; a second call
    // would double the lists.
    asset.SetName("Sparks");
    VisualEffectInfo& infos = asset.GetInfos();
    VFXExpressionContainer::Expression value;
    value.op = kVFXValueOp;
    value.valueIndex = 0;
    value.data[3] = kVFXValueFloat;
    infos.m_Expressions.m_Expressions.push_back(value);
    // The value indices run 0, 1, 4, 5, which fits slots laid end to end: one for the float, three
    // for the float3 and one for the curve bake.
    value.valueIndex = 1;
    value.data[3] = kVFXValueFloat3;
    infos.m_Expressions.m_Expressions.push_back(value);
    VFXExpressionContainer::Expression bake;
    bake.op = kVFXBakeCurveOp;
    bake.valueIndex = 4;
    infos.m_Expressions.m_Expressions.push_back(bake);
    bake.op = kVFXBakeGradientOp;
    bake.valueIndex = 5;
    infos.m_Expressions.m_Expressions.push_back(bake);
    infos.m_Expressions.m_NeedsLocalToWorld = true;
    infos.m_Expressions.m_NeededMainCameraBuffers = 6;
    VFXPropertySheetExpressionValues& sheet = infos.m_PropertySheet;
    // The indices in the sheet are all different. The float and the float3 carry 0 and 1, the
    // positions of the two value expressions above; the others carry 7 to 15, so an entry that
    // came back in the wrong list can be told by its index.
    sheet.m_Float.m_Array.push_back({2.5f, 0});
    sheet.m_Vector2f.m_Array.push_back({Vector2f(1, 2), 7});
    sheet.m_Vector3f.m_Array.push_back({Vector3f(0, 1, 0), 1});
    sheet.m_Vector4f.m_Array.push_back({Vector4f(1, 2, 3, 4), 8});
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // One value off the diagonal makes the matrix differ from its transpose, which a plain
    // identity would not.
    matrix.Get(0, 3) = 5.0f;
    sheet.m_Matrix4x4f.m_Array.push_back({matrix, 9});
    sheet.m_Uint.m_Array.push_back({0xDEADBEEFu, 10});
    sheet.m_Int.m_Array.push_back({-3, 11});
    sheet.m_AnimationCurve.m_Array.emplace_back();
    sheet.m_AnimationCurve.m_Array.back().m_ExpressionIndex = 12;
    sheet.m_Gradient.m_Array.emplace_back();
    sheet.m_Gradient.m_Array.back().m_ExpressionIndex = 13;
    sheet.m_NamedObject.m_Array.emplace_back();
    sheet.m_NamedObject.m_Array.back().m_ExpressionIndex = 14;
    sheet.m_Bool.m_Array.push_back({true, 15});
    infos.m_ExposedExpressions.push_back(VFXMapping::Make("Rate", 0));
    VFXGPUBufferDesc gpu;
    gpu.type = 1;
    gpu.size = 64;
    gpu.capacity = 64;
    gpu.stride = 4;
    gpu.layout.push_back(Element("position", kVFXValueFloat3, 0, 0, 3));
    infos.m_Buffers.push_back(gpu);
    // One element of four words: spawnCount at offset 0, position at 1 to 3. The initial data is
    // raw words and 0x3F800000 is the bit pattern of 1.0f, so it reads as spawnCount 0 and
    // position (1, 0, 0).
    infos.m_CPUBuffers.push_back(
        CPUDesc(1, 4, {Element("spawnCount", kVFXValueFloat, 0), Element("position", kVFXValueFloat3, 1)},
                {0, 0x3F800000, 0, 0}));
    infos.m_CPUBuffers.push_back(CPUDesc(2, 1, {Element("spawnCount", kVFXValueFloat, 0)}));
    VFXEventDesc event;
    event.name = GetVFXOnPlayEventName();
    event.playSystems.push_back(0);
    event.stopSystems.push_back(1);
    infos.m_Events.push_back(event);
    infos.m_RendererSettings.shadowCastingMode = 1;
    infos.m_RendererSettings.receiveShadows = true;
    infos.m_RendererSettings.reflectionProbeUsage = 2;
    infos.m_CullingFlags = 1;
    infos.m_UpdateMode = 1;
    infos.m_PreWarmDeltaTime = 0.1f;
    infos.m_PreWarmStepCount = 4;
    // System 0 is a spawner with no capacity and no flags; system 1 is a particle system with a
    // dead list and capacity 64, the same capacity as the GPU buffer above.
    for (int32_t s = 0; s < 2; ++s)
    {
        VFXSystemDesc system;
        system.type = s == 0 ? kVFXSpawnerSystem : kVFXParticleSystem;
        system.flags = s == 0 ? 0 : kVFXSystemHasDeadList;
        system.capacity = s == 0 ? 0 : 64;
        system.layer = uint32_t(s);
        system.buffers.push_back(VFXMapping::Make(s == 0 ? "spawner_output" : "attributeBuffer", 0));
        VFXTaskDesc task;
        task.type = s == 0 ? kVFXSpawnerTaskFirst : kVFXInitializeTask;
        task.params.push_back(VFXMapping::Make("sortPriority", 3));
        task.values.push_back(VFXMapping::Make("Rate", 0));
        system.tasks.push_back(task);
        asset.GetSystemDescs().push_back(system);
    }
}
} // namespace vfxtest
