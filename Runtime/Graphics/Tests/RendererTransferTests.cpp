// The renderer's stored material list and static-batch range read by the tolerant reader: material slots
// stored under another reference type are converted, a range without its count keeps the count it had.

#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"

#include <vector>

namespace
{
// A reference as files store it, under a type name of the writer's choosing.
struct StoredReference
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

struct StoredFirstSubMeshOnly
{
    uint16_t firstSubMesh = 3;
    static const char* GetTypeString() { return "StaticBatchInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSubMesh, "firstSubMesh");
    }
};

struct StoredRendererFields
{
    std::vector<StoredReference> materials;
    StoredFirstSubMeshOnly batch;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(materials, "m_Materials");
        transfer.Align();
        transfer.Transfer(batch, "m_StaticBatchInfo");
    }
};

class RendererTransferTest : public EngineTest
{
};

TEST_F(RendererTransferTest, MaterialsOfAnotherReferenceTypeConvertAndAMissingCountStays)
{
    GameObject& go = NewGameObject("Renderer");
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    renderer.SetMaterialCount(3);
    renderer.SetStaticBatchInfo(1, 2);
    StoredRendererFields stored;
    stored.materials.resize(2);
    // Without file remapping the reference's file index is the instance ID.
    stored.materials[0].fileID = 1234;
    stored.materials[1].fileID = 5678;
    ReadFromStoredLayout(stored, renderer, "MeshRenderer");
    ASSERT_EQ(2, renderer.GetMaterialCount());
    EXPECT_EQ(1234, renderer.GetMaterial(0));
    EXPECT_EQ(5678, renderer.GetMaterial(1));
    EXPECT_EQ(3, renderer.GetRendererData().staticBatchInfo.firstSubMesh);
    EXPECT_EQ(2, renderer.GetRendererData().staticBatchInfo.subMeshCount) << "no stored count keeps the old one";
    renderer.SetMaterialCount(0);
    renderer.ClearStaticBatchInfo();
    DestroyGameObject(go);
}
} // namespace
