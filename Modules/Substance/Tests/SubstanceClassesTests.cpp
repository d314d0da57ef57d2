// The removed procedural-material classes: a scene holding them loads them as objects of their classes, each
// reporting once that the feature is gone from its own source file; they store exactly their bases' fields and
// the texture answers as an empty 2D texture.

#include "Modules/Substance/ProceduralMaterial.h"
#include "Modules/Substance/ProceduralTexture.h"
#include "Modules/Substance/SubstanceArchive.h"
#include "Modules/Substance/SubstanceModule.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneTestSupport.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Only the first sentence of the message, matched as a prefix, so the advice after it can change
// freely.
const char* const kRemoved = "Built-in support for Substance Designer materials has been removed from Zorva.";

// Copies the bytes out of the temporary array into a standard vector, which the assertions can
// compare and print.
std::vector<uint8_t> Written(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(object, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class SubstanceClassesTest : public LoadingEngineTest
{
protected:
    void TearDown() override
    {
        // The preload manager goes before the operations are released, and the scene manager is
        // reset only after that; the base fixture comes last.
        DestroyPreloadManager();
        for (AsyncOperation* operation : m_Operations)
            operation->Release();
        ResetSceneManagerForTests();
        LoadingEngineTest::TearDown();
    }
    // Operations started by a test, each released once in TearDown. A test that starts a load must
    // add its operation here.
    std::vector<AsyncOperation*> m_Operations;
};

TEST_F(SubstanceClassesTest, ASceneOfOneMaterialAndTwoTexturesLoadsThemAndReportsThreeTimes)
{
    {
        // Objects made from code post the removal error too. This capture takes those three and
        // ends with the block, so the capture below counts only what loading reports.
        LogCapture made;
        ProceduralMaterial* material = CreateObjectFromCode<ProceduralMaterial>();
        ProceduralTexture* first = CreateObjectFromCode<ProceduralTexture>();
        ProceduralTexture* second = CreateObjectFromCode<ProceduralTexture>();
        material->SetName("Bricks");
        first->SetName("Bricks_diffuse");
        const std::vector<uint8_t> bytes = ObjectFileWriter({{1, material}, {2, first}, {3, second}}).Write();
        m_Folder.WriteFile("substance.level", std::string(bytes.begin(), bytes.end()));
        // The originals are deleted once the file is written, so the searches by type further down
        // can find only objects that came from it.
        for (Object* object : std::vector<Object*>{material, first, second})
            DeleteObjectAndUnregister(object);
    }
    LogCapture log;
    SceneLoadSource source;
    source.scenePath = "substance.level";
    source.levelFileName = "substance.level";
    source.sharedAssetsFileName = "";
    source.buildIndex = 1;
    LoadSceneOperation* operation =
        GetSceneManager().StartSceneLoad(source, RuntimeSceneManager::kLoadSingle, 0, false);
    m_Operations.push_back(operation);
    // Blocks until the load is complete, so objects and log entries can be examined right after
    // it.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ASSERT_TRUE(operation->IsDone());

    EXPECT_EQ(3, log.Count(kRemoved)) << log.Console();
    std::vector<std::string> files;
    // Other messages may be logged during a load; only entries that begin with the removal text
    // are examined.
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.message.find(kRemoved) == 0)
        {
            files.push_back(entry.file);
            EXPECT_EQ(kLogTypeError, entry.type);
        }
    // Sorted because the order in which the objects awake is not part of what is checked.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(
        (std::vector<std::string>{"./Modules/Substance/ProceduralMaterial", "./Modules/Substance/ProceduralTexture",
                                  "./Modules/Substance/ProceduralTexture"}),
        files);
    dynamic_array<Object*> materials(kMemTempAlloc);
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfType(TypeOf<ProceduralMaterial>(), materials, false);
    FindObjectsOfType(TypeOf<ProceduralTexture>(), textures, false);
    // An assertion that stops the test, since the lines below read element 0.
    ASSERT_EQ(1u, materials.size());
    EXPECT_EQ(2u, textures.size());
    EXPECT_STREQ("Bricks", materials[0]->GetName());
    EXPECT_TRUE(materials[0]->Is<Material>());
    EXPECT_TRUE(textures[0]->Is<Texture>());
    // Assets of the scene's file outlive its unloading.
    for (Object* object : {materials[0], textures[0], textures[1]})
        DestroyObjectByInstanceID(object->GetInstanceID(), true);
}

TEST_F(SubstanceClassesTest, TheTextureIsAnEmpty2DTextureStoredAsATexture)
{
    // Starts before the texture is made, because the error is already posted during creation.
    LogCapture log;
    ProceduralTexture* texture = CreateObjectFromCode<ProceduralTexture>();
    EXPECT_EQ(1, log.Count(kRemoved)) << "made from code, it is awoken once";
    EXPECT_EQ(186, texture->GetType()->persistentTypeID);
    EXPECT_STREQ("Substance", texture->GetType()->module);
    EXPECT_STREQ("Substance", TypeOf<ProceduralMaterial>()->module);
    EXPECT_EQ(185, TypeOf<ProceduralMaterial>()->persistentTypeID);
    EXPECT_EQ(kTexDim2D, texture->GetDimension());
    EXPECT_EQ(0, texture->GetDataWidth());
    EXPECT_EQ(0, texture->GetDataHeight());
    EXPECT_EQ(0, texture->GetGPUWidth());
    // ProceduralTexture does not override this query, so the 1 comes from its base class.
    EXPECT_EQ(1, texture->GetElementCount());
    ImageReference image;
    EXPECT_FALSE(texture->ExtractImage(image, 0));
    // Both overrides have empty bodies: the calls only have to return without needing anything on
    // the device.
    texture->UploadToGfxDevice();
    texture->UnloadFromGfxDevice(true);
    // A texture's fields only: the name, the fallback format and the downscale flag padded to four bytes.
    texture->SetName("t");
    const std::vector<uint8_t> bytes = Written(*texture);
    // Name length 1 in four bytes, 't' padded to four, the format value 4 in four bytes, then the
    // flag with its padding: 16 bytes in all. A field added to the class would make this longer.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 't', 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}), bytes);
    TypeTree tree;
    GenerateTypeTree(*texture, tree, 0);
    // The layout is the base's, but the tree's root carries the class's own name.
    EXPECT_STREQ("ProceduralTexture", tree.Root().Type());
    DestroyObjectHighLevel(texture);
    EXPECT_TRUE(IsSubstanceModuleLoaded());
}

TEST_F(SubstanceClassesTest, TheArchiveMadeFromCodeStoresItsNameAndReportsWhenAwoken)
{
    // Allocated directly, since an unregistered class cannot be looked up by type; ZORVA_DELETE
    // below must use the same memory label.
    SubstanceArchive* archive = ZORVA_NEW(SubstanceArchive, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault);
    archive->SetName("Materials.sbsar");
    const std::vector<uint8_t> bytes = Written(*archive);
    // Four bytes of length, the 15 characters of the name and one byte of padding make 20, which
    // leaves no room for any other field.
    EXPECT_EQ(20u, bytes.size());
    EXPECT_EQ(15, bytes[0]);
    LogCapture log;
    // Construction alone does not awake the archive, so this explicit call is the one that posts
    // the single error.
    archive->AwakeFromLoad(kDidLoadFromDisk);
    // Must stop on failure, because back() on an empty list of entries is invalid.
    ASSERT_EQ(1, log.Count(kRemoved));
    EXPECT_EQ("./Modules/Substance/SubstanceArchive", log.Entries().back().file);
    EXPECT_EQ(nullptr, TypeManager::Get().FindTypeByName("SubstanceArchive")) << "not registered without a class ID";
    ZORVA_DELETE(archive, kMemBaseObject);
}
} // namespace
