// Finding and reading baked GI data files: names, the bundle folder's second try, every reader's checks on
// damaged files, block masks, and the kit objects going back to the kit's allocator.

#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Runtime/GI/GIDataObjects.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/GI/Tests/GIDataFixture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
namespace hashfiletest
{
using gi_data_source::Kind;

// Reads one file of the kind; answers ReadHashFile's result and whether an object came, which it releases.
bool ReadKind(Kind kind, const core::string& folder, const Hash128& hash, bool quiet, bool& gotObject,
              int32_t platform = -1)
{
    bool result = false;
    // Cleared before the read, so a caller may pass in true and still get an honest answer. A kind
    // without a case below ends with false and no object.
    gotObject = false;
    switch (kind)
    {
// ReadHashFile chooses its reader by the type of the pointer it gets, so each kind needs a case
// with a variable of its own type. The release call also runs after a failed read, when the
// pointer is null.
#define ZORVA_READ_KIND(KIND, TYPE, RELEASE)                                                                           \
    case gi_data_source::KIND:                                                                                         \
    {                                                                                                                  \
        TYPE* object = nullptr;                                                                                        \
        result = ReadHashFile(object, folder, hash, platform, quiet);                                                  \
        gotObject = object != nullptr;                                                                                 \
        RELEASE(object);                                                                                               \
        break;                                                                                                         \
    }
        ZORVA_READ_KIND(kKindInputWorkspace, Enlighten::InputWorkspace, ReleaseInputWorkspace)
        ZORVA_READ_KIND(kKindVisibility, Enlighten::PrecomputedVisibilityData, ReleaseVisibilityData)
        ZORVA_READ_KIND(kKindSystemCore, Enlighten::RadSystemCore, ReleaseRadSystemCore)
        ZORVA_READ_KIND(kKindRGBXTexture, Geo::GeoRGBXTexture, ReleaseRGBXTexture)
        ZORVA_READ_KIND(kKindChartMask, ChartMask, DestroyChartMask)
        ZORVA_READ_KIND(kKindMaterialData, Enlighten::ClusterAlbedoWorkspaceMaterialData,
                        ReleaseClusterAlbedoWorkspaceMaterialData)
        ZORVA_READ_KIND(kKindProbeSetCore, Enlighten::RadProbeSetCore, ReleaseRadProbeSetCore)
        ZORVA_READ_KIND(kKindProbeSetPositions, ProbeSetPositions, DestroyProbeSetPositions)
#undef ZORVA_READ_KIND
    default:
        break;
    }
    return result;
}

std::vector<std::string> Messages(const LogCapture& log)
{
    // Keeps just the texts, in the order they were logged, so that a test can compare the whole
    // log with a list and notice an extra message as well as a missing one.
    std::vector<std::string> messages;
    for (const LogCapture::Entry& entry : log.Entries())
        messages.push_back(entry.message);
    return messages;
}

std::vector<std::string> KitMessages(const GIKitMessages& kit)
{
    std::vector<std::string> messages;
    for (const GIKitMessages::Message& message : kit.Messages())
    {
        // Checked here for every test that reads the kit's messages: a message of another type
        // fails the calling test even when its text is the expected one.
        EXPECT_EQ(message.type, uint32_t(Geo::eGeoMessageTypeError));
        messages.push_back(message.text);
    }
    return messages;
}

// A block as a test describes it. The platform and the length that its header also needs are
// filled in by EnvelopedFile.
struct BlockSpec
{
    uint16_t type;
    std::vector<uint8_t> payload;
};

// An enveloped file: magic, version, header bytes, then blocks.
std::vector<uint8_t> EnvelopedFile(uint32_t version, size_t headerSize, const std::vector<BlockSpec>& blocks,
                                   uint32_t magic = GI_DATA_MAGIC)
{
    // The fill value stays in the header bytes, since just the first eight bytes are overwritten
    // by magic and version. The system core test relies on this when it compares the metadata with
    // 0x5A.
    std::vector<uint8_t> bytes(8 + headerSize, 0x5A);
    std::memcpy(bytes.data(), &magic, 4);
    std::memcpy(bytes.data() + 4, &version, 4);
    for (const BlockSpec& block : blocks)
    {
        // The same platform number in each block, which the system core test expects to find again
        // in the loaded blocks.
        const uint16_t platform = 5;
        const int32_t length = int32_t(block.payload.size());
        // The offset is kept instead of a pointer, because resizing may move the vector's storage.
        const size_t at = bytes.size();
        // A block header takes 8 bytes: type in 2, platform in 2 and length in 4. The payload
        // follows directly and the next block starts right behind it without padding, so a payload
        // of 24 bytes takes 32 bytes in the file.
        bytes.resize(at + 8);
        std::memcpy(bytes.data() + at, &block.type, 2);
        std::memcpy(bytes.data() + at + 2, &platform, 2);
        std::memcpy(bytes.data() + at + 4, &length, 4);
        bytes.insert(bytes.end(), block.payload.begin(), block.payload.end());
    }
    return bytes;
}

// Counting bytes from a chosen start, wrapping after 255. Different starts make payloads
// distinguishable: Filler(24, 1) holds 1 to 24 and Filler(12, 100) holds 100 to 111, so bytes
// taken from the wrong block show up.
std::vector<uint8_t> Filler(size_t size, uint8_t first)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(first + i);
    return bytes;
}

// Adds nothing to the shared fixture and just gives these tests a suite of their own.
class GIHashFileTest : public GIDataFixture
{
};

TEST_F(GIHashFileTest, NamesTakeTheFirstTwoDigitsAsAFolderAndThePlatformAfterThePerPlatformKinds)
{
    Hash128 hash = Hash128::FromHalves(0x0123456789abcd00ull, 0xfeull);
    // The digits follow the bytes in memory, lowest first: 0x0123456789abcd00 is written as
    // 00cdab8967452301, and 0xfe as fe followed by zeros. The folder is therefore 00, from the end
    // of the number as it stands in the source.
    EXPECT_EQ(std::string(GetHashFileRelativePath(hash, "vis").c_str()), "00/00cdab8967452301fe00000000000000.vis");

    // Every kind the writer made is found under the name the reader builds, and reads.
    const struct
    {
        Kind kind;
        const char* extension;
    } kinds[] = {{gi_data_source::kKindInputWorkspace, ".iws.neo"}, {gi_data_source::kKindVisibility, ".vis"},
                 {gi_data_source::kKindSystemCore, ".rsc.neo"},     {gi_data_source::kKindRGBXTexture, ".rgb"},
                 {gi_data_source::kKindChartMask, ".ecm"},          {gi_data_source::kKindMaterialData, ".caw"},
                 {gi_data_source::kKindProbeSetCore, ".rpc.neo"},   {gi_data_source::kKindProbeSetPositions, ".pos"}};
    for (const auto& kind : kinds)
    {
        // The probe kinds are the last values of the enumeration, so one comparison tells them
        // from the system kinds. A kind added behind them would be taken for a probe kind here.
        const bool probeKind = kind.kind >= gi_data_source::kKindProbeSetCore;
        const size_t file = probeKind ? ProbeSetFile(0, kind.kind) : SystemFile(1, kind.kind);
        const Hash128& owner = probeKind ? m_Data.probeSetHashes[0] : m_Data.systemHashes[1];
        const std::string digits = Hash128ToString(owner).c_str();
        // The extension holds the platform name for the kinds that are stored per platform, and
        // ends after the kind for the others.
        EXPECT_EQ(m_Data.files[file].relativePath, digits.substr(0, 2) + "/" + digits + kind.extension);
        bool gotObject = false;
        EXPECT_TRUE(ReadKind(kind.kind, Folder(), owner, false, gotObject)) << kind.extension;
        EXPECT_TRUE(gotObject) << kind.extension;
    }

    // Both -1 and 5 give neo. Since -1 is also ReadKind's default, the files above are looked up
    // with .neo. Numbers without a name of their own give nil.
    const struct
    {
        int32_t platform;
        const char* name;
    } platforms[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"}, {3, "nil"},
                     {4, "nil"},  {5, "neo"}, {6, "nil"}, {-2, "nil"}};
    for (const auto& platform : platforms)
        EXPECT_STREQ(Enlighten::GetEnlightenPlatformName(platform.platform), platform.name) << platform.platform;

    // Another platform's file carries that platform's name.
    const size_t iws = SystemFile(0, gi_data_source::kKindInputWorkspace);
    std::string refPath = FilePath(iws);
    // Swaps the last three characters, neo for ref. The file written below has the same bytes, so
    // the name alone decides whether platform 0 finds it.
    refPath.replace(refPath.size() - 3, 3, "ref");
    {
        // The stream lives in a block of its own so that it is closed, and the file complete,
        // before the read.
        std::ofstream out(refPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(Bytes(iws).data()), std::streamsize(Bytes(iws).size()));
    }
    bool gotObject = false;
    EXPECT_TRUE(ReadKind(gi_data_source::kKindInputWorkspace, Folder(), m_Data.systemHashes[0], false, gotObject, 0));
    LogCapture log;
    EXPECT_FALSE(ReadKind(gi_data_source::kKindInputWorkspace, Folder(), m_Data.systemHashes[0], false, gotObject, 1));
    // There is no file for platform 1, so the message must name the sse path. That ending appears
    // twice in the text, in the relative and in the absolute path, but messages are counted and
    // not matches.
    EXPECT_EQ(log.Count(".iws.sse'"), 1);
}

TEST_F(GIHashFileTest, AMissingFileIsReportedWithItsRelativeAndAbsolutePathUnlessQuiet)
{
    const Hash128 missing = Hash128::FromHalves(0x42, 0x43);
    const std::string relative = std::string(GetHashFileRelativePath(missing, "vis").c_str());
    for (bool quiet : {false, true})
    {
        LogCapture log;
        bool gotObject = true;
        EXPECT_FALSE(ReadKind(gi_data_source::kKindVisibility, Folder(), missing, quiet, gotObject));
        EXPECT_FALSE(gotObject);
        // Quiet drops the message and not the failure: a missing file still answers false. This
        // differs from a damaged file, which answers true without an object when read quietly.
        if (quiet)
        {
            EXPECT_TRUE(Messages(log).empty());
            continue;
        }
        EXPECT_EQ(Messages(log), std::vector<std::string>{"Failed opening GI file at relative path: '" + relative +
                                                          "'. Absolute path: '" + m_Folder.Path(m_Data.folder) + "/" +
                                                          relative + "'.\n"});
    }

    // A relative folder is resolved through the file system: the test's current folder holds the player data.
    bool gotObject = false;
    EXPECT_TRUE(ReadKind(gi_data_source::kKindVisibility, core::string(m_Data.folder.c_str()), m_Data.systemHashes[0],
                         false, gotObject));
    EXPECT_TRUE(gotObject);
}

TEST_F(GIHashFileTest, AFolderInsideABundleIsTriedAgainInTheBundlesLightmapsFolderAndAPlainFolderIsNot)
{
    // The bundle interface is global, so the one found here is kept and put back at the end of the
    // test.
    IAssetBundle* previous = GetIAssetBundle();
    SetIAssetBundle(&GetAssetBundleInterfaceImpl());
    // The file system lives on the stack and the mount refers to it by address, so it has to be
    // unmounted before the test returns.
    MemoryFileSystem archive("archive:");
    ASSERT_TRUE(GetVirtualFileSystem()->Mount(&archive));

    const size_t vis = SystemFile(0, gi_data_source::kKindVisibility);
    const std::string relative = m_Data.files[vis].relativePath;
    {
        FileAccessor file;
        // The file is put in the archive's Lightmaps folder and not in the folder that is asked
        // for below, so the first try must miss.
        ASSERT_TRUE(file.Open(("archive:/Lightmaps/" + relative).c_str(), kFileOpenWrite));
        uint64_t written = 0;
        ASSERT_TRUE(file.Write(Bytes(vis).size(), Bytes(vis).data(), written));
        file.Close();
    }
    const Hash128& hash = m_Data.systemHashes[0];
    {
        LogCapture log;
        bool gotObject = false;
        EXPECT_TRUE(ReadKind(gi_data_source::kKindVisibility, "archive:/A/B", hash, false, gotObject));
        EXPECT_TRUE(gotObject);
        // The first try at archive:/A/B fails, but as the second one in archive:/Lightmaps
        // succeeds, nothing is logged.
        EXPECT_TRUE(Messages(log).empty());
    }
    {
        // Missing in both: the message names the last path tried.
        LogCapture log;
        bool gotObject = false;
        // The input workspace was never copied into the archive, so both tries fail, yet there is
        // one message and not one for each try.
        EXPECT_FALSE(ReadKind(gi_data_source::kKindInputWorkspace, "archive:/A/B", hash, false, gotObject));
        const std::string iws = m_Data.files[SystemFile(0, gi_data_source::kKindInputWorkspace)].relativePath;
        EXPECT_EQ(Messages(log), std::vector<std::string>{"Failed opening GI file at relative path: '" + iws +
                                                          "'. Absolute path: 'archive:/Lightmaps/" + iws + "'.\n"});
    }
    {
        // Outside a bundle the folder's Lightmaps sibling is never asked.
        m_Folder.MakeFolder("Lightmaps/" + relative.substr(0, 2));
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before it could be asked for. It stands in the same place relative to A/B as the copy in
        // the archive did.
        std::ofstream(m_Folder.Path("Lightmaps/" + relative), std::ios::binary)
            .write(reinterpret_cast<const char*>(Bytes(vis).data()), std::streamsize(Bytes(vis).size()));
        LogCapture log;
        bool gotObject = false;
        // The first hash has no file anywhere. The second has one in the neighbouring Lightmaps
        // folder, and still both reads fail with a message, so the second try depends on the
        // folder being in a bundle.
        EXPECT_FALSE(ReadKind(gi_data_source::kKindVisibility, core::string(m_Folder.Path("A/B").c_str()),
                              Hash128::FromHalves(1, 2), false, gotObject));
        EXPECT_FALSE(ReadKind(gi_data_source::kKindVisibility, core::string(m_Folder.Path("A/B").c_str()), hash, false,
                              gotObject));
        EXPECT_EQ(log.Count("Failed opening GI file"), 2);
    }
    EXPECT_TRUE(GetVirtualFileSystem()->Unmount(&archive));
    SetIAssetBundle(previous);
}

TEST_F(GIHashFileTest, EveryDamagedFileIsRefusedWithItsMessagesAndTheSoundOnesStillRead)
{
    for (const gi_data_source::DamagedFile& damaged : gi_data_source::MakeDamagedFiles(m_Data))
    {
        SCOPED_TRACE(damaged.name);
        // This entry keeps the sound bytes, which are written back at the end of the pass so that
        // the next case has a single damaged file.
        const gi_data_source::File& file = m_Data.files[damaged.file];
        const bool probeKind = file.kind >= gi_data_source::kKindProbeSetCore;
        const Hash128& hash = probeKind ? m_Data.probeSetHashes[0] : m_Data.systemHashes[0];
        ReplaceFile(damaged.file, damaged.bytes);
        // A reader may print to standard output, as the texture reader does for unknown chunks.
        // The capture has to be ended in each pass, because only one can be active at a time.
        testing::internal::CaptureStdout();
        GIKitMessages kit;
        LogCapture log;
        bool gotObject = false;
        const bool read = ReadKind(file.kind, Folder(), hash, false, gotObject);
        // Not every entry is meant to fail: some odd files still read, and for those the result
        // and the object must both be there.
        EXPECT_EQ(read, damaged.readable);
        EXPECT_EQ(gotObject, damaged.readable);
        if (!damaged.readable)
        {
            // The engine's log gets this one general message whatever the damage was. The details
            // go to the kit's own log, which is not compared here.
            EXPECT_EQ(Messages(log), std::vector<std::string>{"Failed reading from: '" + file.relativePath + "'.\n"});
        }
        // Quiet: a present file that fails answers true without an object.
        EXPECT_TRUE(ReadKind(file.kind, Folder(), hash, true, gotObject));
        EXPECT_EQ(gotObject, damaged.readable);
        testing::internal::GetCapturedStdout();
        ReplaceFile(damaged.file, file.bytes);
    }
}

TEST_F(GIHashFileTest, AWrongMagicIsReportedToTheKitsLogAndAWrongVersionIsNot)
{
    // The four kinds whose readers name themselves in the message they send to the kit's log.
    const struct
    {
        Kind kind;
        const char* invalid;
    } kinds[] = {
        {gi_data_source::kKindInputWorkspace, "ReadInputWorkspace failed : invalid data format"},
        {gi_data_source::kKindSystemCore, "ReadRadSystemCore failed : invalid data format"},
        {gi_data_source::kKindMaterialData, "ReadClusterAlbedoWorkspaceMaterialData failed : invalid data format"},
        {gi_data_source::kKindProbeSetCore, "ReadRadProbeSetCore failed : invalid data format"}};
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.invalid);
        const bool probeKind = kind.kind == gi_data_source::kKindProbeSetCore;
        const size_t file = probeKind ? ProbeSetFile(0, kind.kind) : SystemFile(0, kind.kind);
        const Hash128& hash = probeKind ? m_Data.probeSetHashes[0] : m_Data.systemHashes[0];
        // Field 0 is the magic in the first four bytes, and field 1 is the version in the next
        // four.
        for (int field : {0, 1})
        {
            // Starts from the sound bytes in both passes, so that one field at a time is wrong.
            // Flipping a single bit of its first byte is enough.
            std::vector<uint8_t> bytes = Bytes(file);
            bytes[size_t(field) * 4] ^= 0x10;
            ReplaceFile(file, bytes);
            GIKitMessages kit;
            LogCapture log;
            bool gotObject = false;
            EXPECT_FALSE(ReadKind(kind.kind, Folder(), hash, false, gotObject));
            // Just the magic leaves a message in the kit's log. Both fields lead to the same
            // failure in the engine's log, so a wrong version can be told apart by the kit's
            // silence.
            EXPECT_EQ(KitMessages(kit),
                      field == 0 ? std::vector<std::string>{kind.invalid} : std::vector<std::string>{});
            EXPECT_EQ(Messages(log),
                      std::vector<std::string>{"Failed reading from: '" + m_Data.files[file].relativePath + "'.\n"});
        }
        ReplaceFile(file, Bytes(file));
    }
}

TEST_F(GIHashFileTest, ASystemCoreLoadsItsFirstBlockAndTheBlockOfBitFourAndSeeksPastTheOthers)
{
    const size_t rsc = SystemFile(0, gi_data_source::kKindSystemCore);
    // Four payloads of different sizes and values, so that a mix-up of blocks or of lengths cannot
    // go unnoticed.
    const std::vector<uint8_t> first = Filler(24, 1), second = Filler(40, 50), third = Filler(12, 100),
                               fourth = Filler(7, 200);
    // The blocks stand in the order of the members they belong to: radiosity, high quality,
    // environment visibility, debug. The third starts 80 bytes behind the header, after 8 + 24 and
    // 8 + 40 bytes, so it arrives intact only if the reader moves past exactly the second block's
    // 40 bytes.
    ReplaceFile(rsc, EnvelopedFile(kRadSystemCoreVersion, kRadSystemCoreHeaderSize,
                                   {{3, first}, {9, second}, {4, third}, {11, fourth}}));
    Enlighten::RadSystemCore* core = nullptr;
    ASSERT_TRUE(ReadHashFile(core, Folder(), m_Data.systemHashes[0]));
    ASSERT_NE(core, nullptr);
    const struct
    {
        const Enlighten::DataBlock* block;
        // Null marks a block that must be passed over. Its entry in the core then stays empty,
        // with type 0 and not the type in the file.
        const std::vector<uint8_t>* payload;
        uint16_t type;
    } blocks[] = {{&core->m_RadiosityPrecomp, &first, 3},
                  {&core->m_HighQualityPrecomp, nullptr, 0},
                  {&core->m_EnvironmentVisibility, &third, 4},
                  {&core->m_DebugData, nullptr, 0}};
    for (const auto& block : blocks)
    {
        if (block.payload == nullptr)
        {
            EXPECT_EQ(block.block->m_DataStart, nullptr);
            EXPECT_EQ(block.block->m_Length, 0);
            EXPECT_EQ(block.block->m_Type, 0);
            continue;
        }
        ASSERT_NE(block.block->m_DataStart, nullptr);
        EXPECT_EQ(block.block->m_Type, block.type);
        EXPECT_EQ(block.block->m_PlatformId, 5);
        // The payloads are aligned to 16 bytes in memory although the file itself has no such
        // alignment.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.block->m_DataStart) % 16, 0u);
        // The vector is built from the loaded pointer and length, so a wrong length fails the
        // comparison as well as a wrong byte.
        EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(block.block->m_DataStart),
                                       static_cast<const uint8_t*>(block.block->m_DataStart) + block.block->m_Length),
                  *block.payload);
    }
    // The metadata was read over the kit-built object.
    uint8_t header[kRadSystemCoreHeaderSize];
    // The same fill as in EnvelopedFile, so equality means that the header went into the metadata
    // byte for byte.
    std::memset(header, 0x5A, sizeof(header));
    EXPECT_EQ(std::memcmp(&core->m_MetaData, header, sizeof(header)), 0);
    // The allocator counts requests by the text they carry, so these strings must match the
    // allocating code exactly. There are two payloads, for the two loaded blocks, and none for the
    // two that were passed over.
    EXPECT_EQ(m_Allocator.CountRequests("block->m_Length block->GetRequiredAlignment()"), 2u);
    EXPECT_EQ(m_Allocator.CountRequests("RadSystemCore"), 1u);
    ReleaseRadSystemCore(core);
    // The release gives back both payloads and then the object itself is counted once, which
    // matches the requests above.
    EXPECT_EQ(m_Allocator.CountFrees("block->m_DataStart"), 2u);
    EXPECT_EQ(m_Allocator.CountFrees("RadSystemCore system"), 1u);
}

TEST_F(GIHashFileTest, ABlockOfLengthZeroHasNoPayloadAndReadingGoesOn)
{
    const size_t iws = SystemFile(0, gi_data_source::kKindInputWorkspace);
    const std::vector<uint8_t> last = Filler(9, 7);
    // The second and third blocks are empty. The last one is read correctly only if each of these
    // uses up its 8 header bytes and nothing more.
    ReplaceFile(iws, EnvelopedFile(kInputWorkspaceVersion, kInputWorkspaceHeaderSize,
                                   {{1, Filler(16, 0)}, {2, {}}, {0, {}}, {6, last}}));
    Enlighten::InputWorkspace* workspace = nullptr;
    ASSERT_TRUE(ReadHashFile(workspace, Folder(), m_Data.systemHashes[0]));
    EXPECT_EQ(workspace->m_ProjectedPointData.m_DataStart, nullptr);
    EXPECT_EQ(workspace->m_ProjectedPointData.m_Length, 0);
    // An empty block keeps the type it has in the file. This sets it apart from a block that was
    // passed over, whose type stays 0.
    EXPECT_EQ(workspace->m_ProjectedPointData.m_Type, 2);
    EXPECT_EQ(workspace->m_ClusteringData.m_DataStart, nullptr);
    // The length is asserted first, because the comparison below reads that many bytes through the
    // pointer.
    ASSERT_EQ(workspace->m_DebugData.m_Length, 9);
    EXPECT_EQ(std::memcmp(workspace->m_DebugData.m_DataStart, last.data(), last.size()), 0);
    // Kit data the kit cannot read is held, but answers as damaged.
    EXPECT_EQ(Enlighten::GetNumberOfPointsInInputWorkspace(workspace), -1);
    ReleaseInputWorkspace(workspace);
    EXPECT_EQ(m_Allocator.CountFrees("InputWorkspace inputWorkspace"), 1u);
}

TEST_F(GIHashFileTest, ALengthOfTwoToTheThirtyFirstMinusOneInAHundredByteFileFailsBeforeAnythingIsAllocated)
{
    const size_t iws = SystemFile(0, gi_data_source::kKindInputWorkspace);
    // With a single empty block, the last four bytes of the file are that block's length field,
    // which is overwritten below.
    std::vector<uint8_t> bytes = EnvelopedFile(kInputWorkspaceVersion, kInputWorkspaceHeaderSize, {{1, {}}});
    const int32_t huge = INT32_MAX;
    std::memcpy(bytes.data() + bytes.size() - 4, &huge, 4);
    // Zeros fill the file up to 100 bytes, so the block claims 2147483647 bytes with far fewer
    // behind it.
    bytes.resize(100, 0);
    ReplaceFile(iws, bytes);
    GIKitMessages kit;
    Enlighten::InputWorkspace* workspace = nullptr;
    LogCapture log;
    EXPECT_FALSE(ReadHashFile(workspace, Folder(), m_Data.systemHashes[0]));
    EXPECT_EQ(workspace, nullptr);
    EXPECT_EQ(KitMessages(kit), std::vector<std::string>{"ReadInputWorkspace failed : corrupt data"});
    // The length has to be checked against what is left in the file before memory is requested. No
    // request comes near the claimed size, and the payload request counted next is never made at
    // all.
    EXPECT_LT(m_Allocator.LargestRequest(), 1000u);
    EXPECT_EQ(m_Allocator.CountRequests("block->m_Length block->GetRequiredAlignment()"), 0u);

    // The same for every other declared size: nothing above the file's own size is ever asked for.
    m_Allocator.Forget();
    // The sound file goes back first, since the loop below damages one file at a time.
    ReplaceFile(iws, Bytes(iws));
    for (const gi_data_source::DamagedFile& damaged : gi_data_source::MakeDamagedFiles(m_Data))
    {
        const gi_data_source::File& file = m_Data.files[damaged.file];
        ReplaceFile(damaged.file, damaged.bytes);
        // The largest request is remembered across reads, so it is reset right before each one.
        // Otherwise an earlier and larger file would be blamed on this case.
        m_Allocator.Forget();
        bool gotObject = false;
        GIKitMessages kit;
        testing::internal::CaptureStdout();
        // The result does not matter here, as both damaged and readable entries must stay within
        // the limit.
        ReadKind(file.kind, Folder(),
                 file.kind >= gi_data_source::kKindProbeSetCore ? m_Data.probeSetHashes[0] : m_Data.systemHashes[0],
                 true, gotObject);
        testing::internal::GetCapturedStdout();
        // The kit objects themselves are a few hundred bytes whatever the file holds.
        EXPECT_LE(m_Allocator.LargestRequest(), std::max<size_t>(damaged.bytes.size(), 512)) << damaged.name;
        ReplaceFile(damaged.file, file.bytes);
    }
}

TEST_F(GIHashFileTest, WhenTheKitsAllocatorRunsDryEveryReadFailsAndGivesBackWhatItMade)
{
    // Blocks above 64 bytes are refused: every kind's payload or object needs more.
    m_Allocator.RefuseAbove(64);
    GIKitMessages kit;
    // One log spans all the reads, so its messages are counted after the loop.
    LogCapture log;
    for (size_t file = 0; file < m_Data.files.size(); ++file)
    {
        const gi_data_source::File& data = m_Data.files[file];
        // The chart mask and the positions keep their records in engine memory.
        if (data.kind == gi_data_source::kKindChartMask || data.kind == gi_data_source::kKindProbeSetPositions)
            continue;
        const bool probeKind = data.kind == gi_data_source::kKindProbeSetCore;
        // The files of a system lie together, six to each, so the index divided by six gives the
        // system: file 7 belongs to system 1. The probe files come after them and use the probe
        // set's hash instead.
        const Hash128& hash = probeKind ? m_Data.probeSetHashes[0] : m_Data.systemHashes[file / 6];
        // Set to true in each pass, so the check below shows that the failed read reported no
        // object.
        bool gotObject = true;
        EXPECT_FALSE(ReadKind(data.kind, Folder(), hash, false, gotObject)) << data.relativePath;
        EXPECT_FALSE(gotObject) << data.relativePath;
    }
    // The three files that the loop passes over are the chart masks of two systems and the
    // positions of one probe set. Each other file must have failed with one message.
    EXPECT_EQ(log.Count("Failed reading from"), int(m_Data.files.size()) - 3);
}

TEST_F(GIHashFileTest, TextureContainersReadTheirBodySkipOtherChunksAndRefuseOtherStreams)
{
    const size_t rgb = SystemFile(0, gi_data_source::kKindRGBXTexture);
    const Hash128& hash = m_Data.systemHashes[0];
    {
        Geo::GeoRGBXTexture* texture = nullptr;
        ASSERT_TRUE(ReadHashFile(texture, Folder(), hash));
        EXPECT_EQ(texture->GetWidth(), 8);
        EXPECT_EQ(texture->GetHeight(), 8);
        EXPECT_EQ(texture->GetVersion(), Geo::kRgbxTextureVersion);
        ASSERT_NE(texture->GetTexels(), nullptr);
        // The texels start 48 bytes into the file and are kept as they are stored: 8 by 8 texels
        // of 4 bytes, 256 in all.
        EXPECT_EQ(std::memcmp(texture->GetTexels(), Bytes(rgb).data() + 48, 8 * 8 * 4), 0);
        ReleaseRGBXTexture(texture);
    }
    // Built once before any file is replaced, and the variants below are picked from it by name.
    const std::vector<gi_data_source::DamagedFile> damaged = gi_data_source::MakeDamagedFiles(m_Data);
    auto variant = [&](const std::string& name)
    {
        for (const gi_data_source::DamagedFile& file : damaged)
            if (file.name == name)
                return file.bytes;
        // A name that is not in the list fails the test here instead of quietly testing an empty
        // file.
        ADD_FAILURE() << name;
        return std::vector<uint8_t>();
    };
    {
        ReplaceFile(rgb, variant("rgb without body"));
        Geo::GeoRGBXTexture* texture = nullptr;
        // A container without a body is still a texture: the read succeeds and gives an object
        // with no size and no texels, which the caller has to release.
        ASSERT_TRUE(ReadHashFile(texture, Folder(), hash));
        EXPECT_EQ(texture->GetWidth(), 0);
        EXPECT_EQ(texture->GetTexels(), nullptr);
        ReleaseRGBXTexture(texture);
    }
    {
        ReplaceFile(rgb, variant("rgb unknown chunk"));
        Geo::GeoRGBXTexture* texture = nullptr;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(ReadHashFile(texture, Folder(), hash));
        // The reader names the chunk it does not know on standard output and goes on. The width of
        // 8 checked next shows that the body was still read.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown block : JUNK\n");
        EXPECT_EQ(texture->GetWidth(), 8);
        ReleaseRGBXTexture(texture);
    }
    {
        ReplaceFile(rgb, variant("rgb not a texture"));
        // Must exist before the read, since it collects the kit's messages while it is alive.
        GIKitMessages kit;
        LogCapture log;
        Geo::GeoRGBXTexture* texture = nullptr;
        EXPECT_FALSE(ReadHashFile(texture, Folder(), hash));
        EXPECT_EQ(KitMessages(kit), std::vector<std::string>{"Stream is not a GeoRGBXTexture object"});
    }
    // The refused texture was destroyed through the kit.
    EXPECT_EQ(m_Allocator.CountRequests("GeoRGBXTexture"), m_Allocator.CountFrees("GeoRGBXTexture"));
}

TEST_F(GIHashFileTest, ChartMasksAndProbePositionsReadTheirRecordsAndAnEmptyMaskIsSound)
{
    ChartMask* mask = nullptr;
    ASSERT_TRUE(ReadHashFile(mask, Folder(), m_Data.systemHashes[0]));
    EXPECT_EQ(mask->width, 8);
    EXPECT_EQ(mask->height, 8);
    ASSERT_NE(mask->ids, nullptr);
    // The floor's texels are chart 1, its side's chart 2.
    EXPECT_EQ(mask->ids[0], 1);
    // Ids are stored row by row, so 4 * 8 is the first texel of row 4. Five texels further on in
    // that row the id is 0, which means no chart.
    EXPECT_EQ(mask->ids[4 * 8], 2);
    EXPECT_EQ(mask->ids[4 * 8 + 5], 0);
    DestroyChartMask(mask);

    const size_t ecm = SystemFile(0, gi_data_source::kKindChartMask);
    // Two little-endian integers, width 0 and height 9, and no ids behind them. The area is 0, so
    // the mask is accepted with a null id pointer, and the height is kept as read.
    ReplaceFile(ecm, {0, 0, 0, 0, 9, 0, 0, 0});
    ASSERT_TRUE(ReadHashFile(mask, Folder(), m_Data.systemHashes[0]));
    EXPECT_EQ(mask->ids, nullptr);
    EXPECT_EQ(mask->width, 0);
    EXPECT_EQ(mask->height, 9);
    DestroyChartMask(mask);

    ProbeSetPositions* positions = nullptr;
    ASSERT_TRUE(ReadHashFile(positions, Folder(), m_Data.probeSetHashes[0]));
    ASSERT_EQ(positions->positions.size(), 4u);
    EXPECT_EQ(positions->positions[3].x, 1.0f);
    EXPECT_EQ(positions->positions[3].z, 1.5f);
    // The positions have to start on a 16-byte boundary in memory.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(positions->positions.data()) % 16, 0u);
    DestroyProbeSetPositions(positions);
    // Although its records are in engine memory, the object itself comes from the kit's allocator,
    // so one request must be matched by one free.
    EXPECT_EQ(m_Allocator.CountRequests("ProbeSetPositions"), 1u);
    EXPECT_EQ(m_Allocator.CountFrees("ProbeSetPositions ptr"), 1u);
}
} // namespace hashfiletest
} // namespace
