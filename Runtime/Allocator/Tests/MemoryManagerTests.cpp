/*
 * Tests how a memory manager turns a label into an allocator, and what happens at the edges: zero,
 * huge and failing requests, rebinding, reallocation across allocators, set-up and shutdown. The
 * MemoryManager suite works on the process's manager, so a test that rebinds a label or overrides
 * a setting puts it back before it ends. The lifecycle tests build managers of their own and walk
 * them through ThreadInitialize, use and ThreadCleanup. Results are read back through Contains,
 * the captured log and the memory overview text.
 */
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/CommandLineSwitch.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>
#if defined(ZORVA_ASAN)
#include <sanitizer/asan_interface.h>
#endif
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace
{
MemoryManager& Memory()
{
    return GetMemoryManager();
}

std::string AllocatorName(MemLabelId label)
{
    BaseAllocator* allocator = Memory().GetAllocator(label);
    return allocator ? allocator->GetName() : "(none)";
}

TEST(MemoryManager, DefaultSetUpRoutesLabelsToTheirAllocators)
{
    struct Case
    {
        MemLabelIdentifier label;
        const char* allocator;
    };
    // Labels on both sides of an edge: 155 still has an allocator, 156 has none, and -1 or 700
    // must give null as well.
    const Case cases[] = {{0, "ALLOC_DEFAULT"},
                          {1, "ALLOC_TEMP_THREAD"},
                          {2, "ALLOC_DEFAULT"},
                          {10, "ALLOC_DEFAULT"},
                          {13, "IOS new_delete"},
                          {56, "ALLOC_GAMEOBJECT"},
                          {18, "ALLOC_GFX"},
                          {19, "ALLOC_GFX"},
                          {20, "ALLOC_GFX"},
                          {21, "ALLOC_GFX"},
                          {22, "ALLOC_GFX"},
                          {25, "ALLOC_GFX"},
                          {141, "IOS new_delete"},
                          {155, "ALLOC_DEFAULT"},
                          {156, "(none)"},
                          {667, "(none)"},
                          {700, "(none)"},
                          {-1, "(none)"},
                          {3, "ALLOC_TEMP_JOB_4_FRAMES"},
                          {4, "ALLOC_TEMP_JOB_1_FRAME"},
                          {5, "ALLOC_TEMP_JOB_2_FRAMES"},
                          {6, "ALLOC_TEMP_JOB_4_FRAMES"},
                          {7, "ALLOC_TEMP_JOB_ASYNC"},
                          {8, "ALLOC_TEMP_JOB_ASYNC"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.allocator, AllocatorName(MemLabelId(c.label))) << c.label;

    // Operator new has an allocator of its own; the bootstrap one keeps serving label 141 only.
    EXPECT_NE(Memory().GetAllocator(kMemNewDelete), Memory().GetBootstrapAllocator());
    // Compared by address, because labels 13 and 141 both report the name IOS new_delete.
    EXPECT_EQ(Memory().GetAllocator(kMemBootstrap), Memory().GetBootstrapAllocator());
    EXPECT_EQ(kMemTempJobAlloc, Memory().GetSubAllocationLabel(kMemTempAlloc));
    EXPECT_EQ(kMemTexture, Memory().GetSubAllocationLabel(kMemTexture));

    std::string order;
    for (int i = 0; i < Memory().GetAllocatorCount(); ++i)
        order += std::string(Memory().GetAllocatorByIndex(i)->GetName()) + ";";
    EXPECT_EQ("ALLOC_DEFAULT;ALLOC_TEMP_JOB_1_FRAME;ALLOC_TEMP_JOB_2_FRAMES;ALLOC_TEMP_JOB_4_FRAMES;"
              "ALLOC_TEMP_JOB_ASYNC;IOS new_delete;ALLOC_GAMEOBJECT;ALLOC_GFX;ALLOC_TEMP_THREAD;",
              order);
}

#if defined(ZORVA_ASAN)
// Under the address sanitizer a freed block of the engine's heaps goes back to the sanitizer at once, so that a
// use after free is caught and a leak report names the block's real owner.
TEST(MemoryManager, UnderTheAddressSanitizerFreedHeapBlocksAreNotKeptForReuse)
{
    for (MemLabelId label : {kMemDefault, kMemBaseObject, kMemTexture})
    {
        void* block = ZORVA_MALLOC(label, 64);
        ASSERT_NE(nullptr, block);
        EXPECT_FALSE(__asan_address_is_poisoned(block)) << label.identifier;
        ZORVA_FREE(label, block);
        EXPECT_TRUE(__asan_address_is_poisoned(block)) << label.identifier;
    }
}
#endif

TEST(MemoryManager, SizeAndAlignmentAreRaisedToTheirMinimums)
{
    // A zero-byte request becomes a one-byte block, so the pointer is not null and has to be freed
    // like any other.
    void* empty = ZORVA_MALLOC(kMemDefault, 0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(1u, Memory().GetAllocator(kMemDefault)->GetAllocationSize(empty));
    ZORVA_FREE(kMemDefault, empty);
    void* emptyJobTemp = ZORVA_MALLOC(kMemTempJob1Frame, 0);
    ASSERT_NE(nullptr, emptyJobTemp);
    EXPECT_EQ(1u, Memory().GetAllocator(kMemTempJob1Frame)->GetAllocationSize(emptyJobTemp));
    ZORVA_FREE(kMemTempJob1Frame, emptyJobTemp);

    const size_t alignments[] = {0, 1, 4, 8, 16, 64, 4096};
    for (MemLabelId label : {kMemDefault, kMemTempAlloc, kMemNewDelete, kMemTempJob2Frame})
    {
        for (size_t alignment : alignments)
        {
            void* p = ZORVA_MALLOC_ALIGNED(label, 24, alignment);
            ASSERT_NE(nullptr, p);
            // Alignments below 16 are raised to 16, larger ones are met as asked: 4 gives 16, 4096
            // stays 4096. The max also keeps the modulo away from zero for alignment 0.
            EXPECT_EQ(0u, (uintptr_t)p % std::max<size_t>(16, alignment)) << alignment;
            ZORVA_FREE(label, p);
        }
    }
}

TEST(MemoryManager, OversizedRequestsAreRefusedWithTheOverflowEntry)
{
    LogCapture capture;
    // The size itself still fits size_t, so the refusal comes from a limit below SIZE_MAX, with
    // 65535 bytes to spare.
    EXPECT_EQ(nullptr, ZORVA_MALLOC(kMemDefault, SIZE_MAX - 65535));
    EXPECT_EQ(nullptr, ZORVA_MALLOC(kMemTempJob4Frame, SIZE_MAX - 65535));
    // Multiplied unchecked, SIZE_MAX / 2 * 3 wraps to 2^63 - 3 with a 64-bit size_t and would pass
    // for an ordinary number, so the product needs its own check.
    EXPECT_EQ(nullptr, ZORVA_CALLOC(kMemDefault, SIZE_MAX / 2, 3));
    EXPECT_EQ(nullptr, CheckedCalloc(SIZE_MAX / 2, 3));
    auto entries = capture.Entries();
    ASSERT_EQ(4u, entries.size());
    for (const auto& entry : entries)
    {
        EXPECT_EQ("Overflow in memory allocator.", entry.message);
        EXPECT_EQ("Runtime/Allocator/MemoryManager", entry.file);
        EXPECT_EQ(0x11u, entry.mode);
    }
    capture.Clear();
    // The _NULL form still logs an overflow, though with another mode; when memory runs out it
    // logs nothing, as the out-of-memory test shows.
    EXPECT_EQ(nullptr, ZORVA_MALLOC_NULL(kMemDefault, SIZE_MAX - 65535));
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ(0x200u, capture.Entries()[0].mode);
}

TEST(MemoryManager, JobTemporaryLabelBoundElsewhereIsServedThere)
{
    BaseAllocator* jobTemp = Memory().GetAllocator(kMemTempJob2Frame);
    BaseAllocator* heap = Memory().GetAllocator(kMemDefault);
    Memory().BindLabel(kMemTempJob2Frame, heap);
    void* p = ZORVA_MALLOC(kMemTempJob2Frame, 40);
    EXPECT_TRUE(heap->Contains(p));
    EXPECT_FALSE(jobTemp->Contains(p));
    ZORVA_FREE(kMemTempJob2Frame, p);
    // The manager is shared by the whole process; left on the heap, the label would change what
    // later tests get.
    Memory().BindLabel(kMemTempJob2Frame, jobTemp);
    void* q = ZORVA_MALLOC(kMemTempJob2Frame, 40);
    EXPECT_TRUE(jobTemp->Contains(q));
    ZORVA_FREE(kMemTempJob2Frame, q);
}

// Small blocks a heap keeps for this thread must not serve a label once it is bound to another allocator.
TEST(MemoryManager, HeapLabelBoundElsewhereIsServedThere)
{
    BaseAllocator* gfx = Memory().GetAllocator(kMemTexture);
    BaseAllocator* gameObjects = Memory().GetAllocator(kMemBaseObject);
    // Leaves a free 32-byte block of ALLOC_GFX behind on this thread. The same size is asked for
    // after the rebind, so a block kept from before would be handed out there and fail the check.
    ZORVA_FREE(kMemTexture, ZORVA_MALLOC(kMemTexture, 32));
    Memory().BindLabel(kMemTexture, gameObjects);
    void* p = ZORVA_MALLOC(kMemTexture, 32);
    EXPECT_TRUE(gameObjects->Contains(p));
    EXPECT_FALSE(gfx->Contains(p));
    ZORVA_FREE(kMemTexture, p);
    // Contains answers for live blocks here: the address is the same, but after the free it no
    // longer counts.
    EXPECT_FALSE(gameObjects->Contains(p));
    Memory().BindLabel(kMemTexture, gfx);
    void* q = ZORVA_MALLOC(kMemTexture, 32);
    EXPECT_TRUE(gfx->Contains(q));
    ZORVA_FREE(kMemTexture, q);
}

// Parses the used figure of one allocator out of the overview text. If the name is missing it
// returns SIZE_MAX, and the caller's before + 1000 then wraps to 999, so the comparison fails
// instead of matching by accident.
size_t UsedBytesInOverview(const std::string& name)
{
    char buffer[8192];
    size_t length = Memory().AppendMemoryOverview(buffer, 0, sizeof(buffer));
    std::string text(buffer, length);
    size_t at = text.find("[ " + name + " ] used: ");
    if (at == std::string::npos)
        return SIZE_MAX;
    // 11 is the two characters before the name plus the nine after it, so for ALLOC_GFX the digits
    // start 20 characters on; stoull stops at the first non-digit.
    return std::stoull(text.substr(at + name.size() + 11));
}

TEST(MemoryManager, GraphicsAllocationShowsInTheMemoryOverview)
{
    size_t before = UsedBytesInOverview("ALLOC_GFX");
    void* p = ZORVA_MALLOC(kMemTexture, 1000);
    EXPECT_EQ(before + 1000, UsedBytesInOverview("ALLOC_GFX"));
    ZORVA_FREE(kMemTexture, p);
    EXPECT_EQ(before, UsedBytesInOverview("ALLOC_GFX"));
}

TEST(MemoryManager, FailingAllocationPrintsAndPostsTheOutOfMemoryReport)
{
    LogCapture capture;
    // 2^62 bytes lie well below the overflow limit, so the request reaches the allocator and fails
    // there, which takes the out-of-memory path.
    const size_t huge = size_t(1) << 62;
    EXPECT_EQ(nullptr, ZORVA_MALLOC_NULL(kMemTexture, huge));
    EXPECT_TRUE(capture.Entries().empty());

    // Passed by hand as the line argument and used again in the expected header, so no line number
    // is written into the test.
    int line = __LINE__ + 1;
    EXPECT_EQ(nullptr, AllocateWithLabel(huge, 16, kMemTexture, 0, "Runtime/Graphics/Texture2D", line));
    char header[512];
    snprintf(header, sizeof(header),
             "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with 16 alignment. "
             "MemoryLabel: Texture\nAllocation happened at: Line:%d in Runtime/Graphics/Texture2D\n"
             "Memory overview\n\n[ ALLOC_DEFAULT ] used: ",
             huge, line);
    std::string console = capture.Console();
    // The report has to start with the header, which stops before the first used figure because
    // that number varies.
    EXPECT_EQ(0u, console.find(header)) << console;
    for (const char* name : {"IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_TEMP_THREAD"})
        EXPECT_NE(std::string::npos, console.find(std::string("[ ") + name + " ] used: ")) << name;

    auto entries = capture.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(0x8011u, entries[0].mode);
    EXPECT_EQ("Runtime/Allocator/MemoryManager", entries[0].file);
    EXPECT_EQ(0u, entries[0].message.find(header));

    capture.Clear();
    // 64 bytes would fit; the request fails because of label 300, and the report then calls the
    // label Custom.
    EXPECT_EQ(nullptr, AllocateWithLabel(64, 16, MemLabelId(300), 0, "x", 1));
    EXPECT_NE(std::string::npos, capture.Console().find("MemoryLabel: Custom\n"));
}

TEST(MemoryManager, TemporaryLabelUsesTheThreadStackAndFallsBackWithoutOne)
{
    void* p = ZORVA_MALLOC(kMemTempAlloc, 100);
    StackAllocator* stack = Memory().GetCurrentThreadStackAllocator();
    ASSERT_NE(nullptr, stack);
    EXPECT_TRUE(stack->InStackMemory(p));
    ZORVA_FREE(kMemTempAlloc, p);
    EXPECT_TRUE(stack->IsEmpty());

    // Bigger than the main thread's stack: spills to label 3 and still frees under label 1.
    void* big = ZORVA_MALLOC(kMemTempAlloc, 2 * MemoryManager::kMainThreadTempBlockSize);
    ASSERT_NE(nullptr, big);
    EXPECT_FALSE(stack->InStackMemory(big));
    EXPECT_TRUE(Memory().GetAllocator(kMemTempJobAlloc)->Contains(big));
    // The pointer lies outside the stack, so the free has to find the job allocator that owns it.
    ZORVA_FREE(kMemTempAlloc, big);

    // A thread that never initialised has no stack: label 1 is served as label 2.
    std::thread(
        []
        {
            EXPECT_EQ(nullptr, GetMemoryManager().GetCurrentThreadStackAllocator());
            void* q = ZORVA_MALLOC(kMemTempAlloc, 64);
            ASSERT_NE(nullptr, q);
            EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(q));
            ZORVA_FREE(kMemTempAlloc, q);
            EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(q));
        })
        .join();
}

TEST(MemoryManager, ReallocateAllocatesFreesAndMovesBetweenAllocators)
{
    char* p = (char*)ZORVA_REALLOC(kMemTexture, nullptr, 32);
    ASSERT_NE(nullptr, p);
    // 31 characters and the terminator fill the 32 bytes exactly.
    memcpy(p, "0123456789abcdefghijklmnopqrstu", 32);
    // Size 0 frees the block, so this null is no failure, and p must not be used again except as
    // an address.
    EXPECT_EQ(nullptr, ZORVA_REALLOC(kMemTexture, p, 0));
    EXPECT_FALSE(Memory().GetAllocator(kMemTexture)->Contains(p));

    // A block of ALLOC_GFX reallocated under a label of ALLOC_GAMEOBJECT moves there with its contents.
    p = (char*)ZORVA_MALLOC(kMemTexture, 32);
    memcpy(p, "0123456789abcdefghijklmnopqrstu", 32);
    // Only min(32, 8) = 8 bytes are copied, and the source block is gone from its own allocator
    // afterwards.
    char* moved = (char*)ZORVA_REALLOC(kMemBaseObject, p, 8);
    ASSERT_NE(nullptr, moved);
    EXPECT_TRUE(Memory().GetAllocator(kMemBaseObject)->Contains(moved));
    EXPECT_FALSE(Memory().GetAllocator(kMemTexture)->Contains(p));
    EXPECT_EQ(0, memcmp(moved, "01234567", 8));
    ZORVA_FREE(kMemBaseObject, moved);

    // Freeing under the wrong regular label finds the owner.
    void* q = ZORVA_MALLOC(kMemTexture, 16);
    ZORVA_FREE(kMemBaseObject, q);
    EXPECT_FALSE(Memory().GetAllocator(kMemTexture)->Contains(q));
}

TEST(MemoryManager, JobTemporaryBlockSizeFollowsPhysicalMemory)
{
    // The two sizes tried lie on either side of the step from 256 KB to 1 MB blocks.
    SetPhysicalMemoryMBOverride(1024);
    EXPECT_EQ(256u * 1024, MemoryManager::GetJobTempAllocatorBlockSize());
    SetPhysicalMemoryMBOverride(2048);
    EXPECT_EQ(1024u * 1024, MemoryManager::GetJobTempAllocatorBlockSize());
    // The override outlasts the test unless cleared. The checks above are EXPECTs, so this line is
    // reached even when they fail.
    ClearPhysicalMemoryMBOverride();
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
}

// A manager of the test's own, to walk set-up and shutdown without touching the process's manager.
std::unique_ptr<MemoryManager> MakeManager()
{
    return std::make_unique<MemoryManager>();
}

TEST(MemoryManagerLifecycle, BlocksFromBeforeSetUpAreFreedByTheirOwnerAndShutdownFallsBack)
{
    auto manager = MakeManager();
    EXPECT_FALSE(manager->IsReady());
    void* early = manager->Allocate(48, 16, kMemDefault);
    ASSERT_TRUE(manager->GetBootstrapAllocator()->Contains(early));
    void* earlyTemp = manager->Allocate(48, 16, kMemTempAlloc);

    {
        LogCapture capture; // a second stack holder reports itself
        manager->ThreadInitialize(64 * 1024);
        EXPECT_EQ(1, capture.Count("Only one instance of the TLS allocator is allowed"));
    }
    EXPECT_TRUE(manager->IsReady());
    ASSERT_NE(nullptr, manager->GetCurrentThreadStackAllocator());
    EXPECT_EQ(kMemTempJobAlloc, manager->GetCurrentThreadStackAllocator()->GetOverflowLabel());

    // kMemDefault now leads to another allocator, so the owner has to be found from the pointer
    // and not from the label.
    EXPECT_EQ(manager->GetBootstrapAllocator(), manager->FindOwningAllocator(early));
    manager->Deallocate(early, kMemDefault);
    EXPECT_FALSE(manager->GetBootstrapAllocator()->Contains(early));

    manager->FrameUpdate(true);
    // Cleaning up the thread that did the set-up takes the allocators down. IsInitialized stays
    // true, and the second ThreadInitialize below then no longer sets anything up.
    manager->ThreadCleanup();
    EXPECT_FALSE(manager->IsReady());
    EXPECT_TRUE(manager->IsInitialized());
    EXPECT_EQ(0, manager->GetAllocatorCount());
    void* late = manager->Allocate(48, 16, kMemTexture);
    EXPECT_TRUE(manager->GetBootstrapAllocator()->Contains(late));
    manager->Deallocate(late, kMemTexture);
    // Taken before set-up and freed after shutdown: the bootstrap allocator outlives both steps.
    manager->Deallocate(earlyTemp, kMemTempAlloc);
    EXPECT_FALSE(manager->GetBootstrapAllocator()->Contains(earlyTemp));

    // No second set-up once initialised.
    manager->ThreadInitialize(64 * 1024);
    EXPECT_FALSE(manager->IsReady());
}

// Read by DebugAllocatorSwitch when a manager sets up, so it has to be set before
// ThreadInitialize.
const char* s_SwitchValue = nullptr;
// Answers for one switch only. True with a null value means the switch is given without a value,
// which the test below expects to mean guard mode 2.
bool DebugAllocatorSwitch(const char* name, const char** value)
{
    if (strcmp(name, "debugallocator") != 0)
        return false;
    *value = s_SwitchValue;
    return true;
}

TEST(MemoryManagerLifecycle, DebugAllocatorSwitchRoutesEveryLabelToTheDebugAllocator)
{
    struct Case
    {
        const char* value;
        int mode;
    };
    // No value and a non-numeric one both give mode 2, and 12 gives the same mode as 1.
    const Case cases[] = {{nullptr, 2}, {"0", 0}, {"1", 1}, {"12", 1}, {"x", 2}};
    SetCommandLineSwitchReader(DebugAllocatorSwitch);
    for (const Case& c : cases)
    {
        s_SwitchValue = c.value;
        auto manager = MakeManager();
        {
            LogCapture capture; // a second stack holder reports itself
            manager->ThreadInitialize(64 * 1024);
        }
        ASSERT_TRUE(manager->IsDebugMode());
        ASSERT_EQ(2, manager->GetAllocatorCount());
        EXPECT_STREQ("ALLOC_DEBUG", manager->GetAllocatorByIndex(0)->GetName());
        EXPECT_STREQ("ALLOC_TEMP_THREAD", manager->GetAllocatorByIndex(1)->GetName());
        EXPECT_EQ(c.mode, static_cast<DebugAllocator*>(manager->GetAllocatorByIndex(0))->GetGuardMode());
        for (MemLabelIdentifier label : {0, 1, 2, 13, 25, 141})
            EXPECT_EQ(manager->GetAllocatorByIndex(0), manager->GetAllocator(MemLabelId(label))) << label;
        // ALLOC_TEMP_THREAD is listed but hands this thread no stack, so temporary requests go to
        // the debug allocator too.
        EXPECT_EQ(nullptr, manager->GetCurrentThreadStackAllocator());

        void* temp = manager->Allocate(32, 16, kMemTempAlloc);
        EXPECT_TRUE(manager->GetAllocatorByIndex(0)->Contains(temp));
        manager->Deallocate(temp, kMemTempAlloc);
        manager->ThreadCleanup();
    }
    // Without this, managers made later in the process would come up in debug mode as well.
    SetCommandLineSwitchReader(nullptr);
}

TEST(MemoryManagerDeathTest, DebugAllocatorCatchesAWriteOnePastTheBlock)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a child process, so the manager and switch left behind do not reach other tests.
    // Byte 63 is the last of the block. The marker goes out between the two writes, and the death
    // must match it, so a crash at or before block[63] fails the test.
    EXPECT_DEATH(
        {
            SetCommandLineSwitchReader(DebugAllocatorSwitch);
            s_SwitchValue = nullptr;
            MemoryManager* manager = new MemoryManager();
            manager->ThreadInitialize(64 * 1024);
            char* block = (char*)manager->Allocate(64, 16, kMemDefault);
            block[63] = 1;
            fprintf(stderr, "writing past the block\n");
            block[64] = 1;
        },
        "writing past the block");
}
} // namespace
