// Clip bytes served to the platform player through the "zorvavideo" scheme: the chunking and the per-call
// limit, cancellation, the content information, and the read-buffer pool's buckets and trimming.

#include "Modules/Video/Public/Media/AVFoundation/ReadBufferPool.h"
#include "Modules/Video/Tests/AVFoundationTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using ios::AVAssetResourceLoadingRequest;

// Bucket b takes sizes up to 128 KiB times 2 to the power b, and a size goes to the smallest
// bucket that fits: 200 KiB is over 128 KiB, so it lands in bucket 1 with its 256 KiB buffers.
TEST(ReadBufferPool, SizesGoToThePowerOfTwoBucketThatHoldsThem)
{
    struct Case
    {
        uint32_t size;
        int bucket;
    };
    // Sizes sit on both sides of a limit: 128 KiB still fits bucket 0 and one byte more moves to
    // bucket 1. Size 0 is legal and shares bucket 0.
    const Case cases[] = {{0, 0},          {1, 0},          {128 * 1024, 0},       {128 * 1024 + 1, 1},
                          {200 * 1024, 1}, {256 * 1024, 1}, {4u << 20, 5},         {(4u << 20) + 1, 6},
                          {16u << 20, 7}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bucket, ReadBufferPool::BucketOfSize(c.size)) << c.size;
        EXPECT_GE(ReadBufferPool::BucketBufferSize(c.bucket), size_t(c.size));
    }
}

TEST(ReadBufferPool, TheNewestBufferIsReusedFirstAndIdleBuffersAreTrimmedOldestFirst)
{
    // With false the test makes every trim pass itself, so a buffer's age is the number of
    // TrimReadBufferPool calls it has rested through.
    ReadBufferPool pool(false);
    void* first = pool.AcquireReadBuffer(200 * 1024);
    void* second = pool.AcquireReadBuffer(200 * 1024);
    pool.ReleaseReadBuffer(first, 200 * 1024);
    // 150 KiB and 200 KiB both belong to bucket 1, so the buffers rest together, and the 256 KiB
    // and 130 KiB requests below could each take either one. The last released comes out first.
    pool.ReleaseReadBuffer(second, 150 * 1024);
    EXPECT_EQ(2, pool.GetPooledCount());
    EXPECT_EQ(second, pool.AcquireReadBuffer(256 * 1024));
    EXPECT_EQ(first, pool.AcquireReadBuffer(130 * 1024));
    EXPECT_EQ(0, pool.GetPooledCount());

    // One resting buffer lives through ten ticks and goes on the eleventh.
    pool.ReleaseReadBuffer(first, 1);
    // The release above named a size of 1, so the buffer rests in bucket 0 although it was
    // acquired from bucket 1: the pool files by the size it is told, which must therefore not
    // exceed what the buffer holds.
    for (int tick = 1; tick <= 10; ++tick)
    {
        pool.TrimReadBufferPool();
        ASSERT_EQ(1u, pool.GetBucketCount(0)) << "tick " << tick;
    }
    pool.TrimReadBufferPool();
    EXPECT_EQ(0u, pool.GetBucketCount(0));
    EXPECT_EQ(0, pool.GetPooledCount());

    // Twelve resting buffers of ages 5, 5, 0, ...: one pass frees the two oldest.
    pool.ReleaseReadBuffer(second, 200 * 1024);
    std::vector<void*> buffers;
    // The first round takes back the buffer just released and the others find the bucket empty, so
    // the pool holds nothing when the ages are built up.
    for (int i = 0; i < 12; ++i)
        buffers.push_back(pool.AcquireReadBuffer(200 * 1024));
    pool.ReleaseReadBuffer(buffers[0], 200 * 1024);
    pool.ReleaseReadBuffer(buffers[1], 200 * 1024);
    for (int tick = 0; tick < 5; ++tick)
        pool.TrimReadBufferPool();
    for (size_t i = 2; i < buffers.size(); ++i)
        pool.ReleaseReadBuffer(buffers[i], 200 * 1024);
    ASSERT_EQ(12u, pool.GetBucketCount(1));
    int32_t ages[12] = {};
    pool.GetBucketAges(1, ages, 12);
    ASSERT_EQ(5, ages[0]);
    ASSERT_EQ(5, ages[1]);
    ASSERT_EQ(0, ages[2]);
    // At age 5 a lone buffer was kept above, but with twelve resting the two of that age go now:
    // how many rest counts as well as how long.
    pool.TrimReadBufferPool();
    EXPECT_EQ(10u, pool.GetBucketCount(1));
    EXPECT_EQ(10, pool.GetPooledCount());
    pool.GetBucketAges(1, ages, 10);
    EXPECT_EQ(1, ages[0]) << "the rest stayed and aged by one";
}

TEST(ReadBufferPool, TheTimerRunsWhileBuffersRestAndStopsOnceThePoolIsEmpty)
{
    ReadBufferPool pool(true);
    EXPECT_FALSE(pool.HasTimer());
    void* buffer = pool.AcquireReadBuffer(1000);
    pool.ReleaseReadBuffer(buffer, 1000);
    EXPECT_TRUE(pool.HasTimer());
    EXPECT_EQ(buffer, pool.AcquireReadBuffer(1000));
    EXPECT_TRUE(pool.HasTimer()) << "taking buffers out does not stop it";
    // The timer ends in a trim pass that finds nothing resting, not in the acquire that emptied
    // the pool.
    pool.TrimReadBufferPool();
    EXPECT_FALSE(pool.HasTimer());
    pool.ReleaseReadBuffer(buffer, 1000);
    EXPECT_TRUE(pool.HasTimer()) << "started again";
}

class ClipBytesTest : public video_test::VideoFileTest
{
protected:
    void SetUp() override
    {
        VideoFileTest::SetUp();
        static std::vector<uint8_t> bytes;
        static std::string path;
        if (path.empty())
        {
            bytes.resize(kOffset + kSize);
            // Neighbouring bytes differ, so a misread offset shows: bytes taken 777 places too
            // early or too late are off by 27 or 28 each (777 * 131 / 128 is about 795, less three
            // turns of 256).
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = uint8_t((i * 131) >> 7);
            path = video_test::WriteBytes("avf-bytes.bin", bytes);
        }
        m_Bytes = &bytes;
        // Not WebM: the asset's own reads end in an unplayable item, which these tests do not wait for.
        m_Rig.loader->SetReadBufferPool(&Pool());
        ASSERT_TRUE(m_Rig.loader->OpenWithFile(core::string(path.c_str()), kOffset, kSize));
    }
    void TearDown() override
    {
        // The asset may still be reading through the loader: the provider goes before the file system.
        m_Rig.loader->Close();
        VideoFileTest::TearDown();
    }
    // A negative length makes a request without a data part, because length >= 0 is passed as the
    // flag for it.
    ios::AVAssetResourceLoadingRequestRef Request(int64_t offset, int64_t length, bool information = false,
                                                  const std::string& scheme = "zorvavideo")
    {
        return std::make_shared<AVAssetResourceLoadingRequest>(ios::URLValue::FromString(scheme + ":///clip"),
                                                               information, length >= 0, offset, length);
    }
    bool Serve(const ios::AVAssetResourceLoadingRequestRef& request)
    {
        return m_Rig.loader->ShouldWaitForLoadingOfRequestedResource(m_Loader, request);
    }
    // Compares as many bytes as were served with the clip behind its kOffset leading bytes; an
    // empty result compares equal, so this says nothing about the amount.
    bool SameBytes(const std::vector<uint8_t>& got, uint64_t offset)
    {
        return std::equal(got.begin(), got.end(), m_Bytes->begin() + long(kOffset + offset));
    }

    static constexpr uint64_t kOffset = 777;
    static constexpr uint64_t kSize = 12u << 20;
    // The framework may release served bytes after a test: the pool stays for the program.
    static ReadBufferPool& Pool()
    {
        static ReadBufferPool* pool = new ReadBufferPool(false);
        return *pool;
    }
    // Declared before the rig, so the test's clock is set before the loader exists and stays until
    // the rig is gone.
    avf_test::MediaClockScope m_Clock;
    avf_test::LoaderRig m_Rig;
    ios::AVAssetResourceLoader m_Loader;
    const std::vector<uint8_t>* m_Bytes = nullptr;
};

// A call stops at eight chunks or at 8 MiB, whichever comes first, and the request is finished
// even when it was given less than it asked for.
TEST_F(ClipBytesTest, RequestsAreServedInChunksUpToEightPerCallAndThenFinished)
{
    struct Case
    {
        uint64_t readChunk;
        int64_t offset;
        int64_t length;
        size_t responses;
        size_t served;
    };
    const Case cases[] = {
        {512 * 1024, 1000, 10 << 20, 8, 4u << 20}, // eight chunks of 512 KiB, then finished
        {0, 0, 10 << 20, 2, 8u << 20},             // before the track is read: 4 MiB chunks, 8 MiB a call
        {0, 5, 3, 1, 3},                           // a small range in one chunk
        {131072, (12 << 20) - 1000, 5000, 1, 1000}, // past the end: what is there, then a refusal
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        // The loader is shared by the cases and keeps its chunk size, so each sets its own; 0 puts
        // back the state before the track is read.
        m_Rig.loader->SetReadChunkSizeForTests(c.readChunk);
        ios::AVAssetResourceLoadingRequestRef request = Request(c.offset, c.length);
        const bool answered = Serve(request);
        if (c.offset + c.length > int64_t(kSize))
        {
            // The provider gives the last 1000 bytes, then nothing: the request is refused.
            EXPECT_FALSE(answered);
            EXPECT_EQ(c.responses, request->GetResponseCount());
            EXPECT_TRUE(SameBytes(request->TakeBytes(), uint64_t(c.offset)));
            continue;
        }
        EXPECT_TRUE(answered);
        EXPECT_TRUE(request->IsFinished());
        EXPECT_EQ(c.responses, request->GetResponseCount());
        const std::vector<uint8_t> got = request->TakeBytes();
        EXPECT_EQ(c.served, got.size());
        EXPECT_TRUE(SameBytes(got, uint64_t(c.offset)));
    }
    EXPECT_GT(Pool().GetPooledCount(), 0) << "the buffers came back with their data";
}

TEST_F(ClipBytesTest, ACancelledRequestStopsAfterTheCurrentChunkAndIsFinished)
{
    m_Rig.loader->SetReadChunkSizeForTests(256 * 1024);
    ios::AVAssetResourceLoadingRequestRef request = Request(0, 4 << 20);
    // The observer runs inside Serve, after a response, so the cancel lands between two chunks. It
    // captures the request by reference: a copied pointer held by the request would keep it alive
    // for good.
    request->SetResponseObserver([&](size_t) { request->Cancel(); });
    EXPECT_TRUE(Serve(request));
    EXPECT_EQ(1u, request->GetResponseCount());
    EXPECT_TRUE(request->IsFinished());
    EXPECT_EQ(256u * 1024, request->TakeBytes().size());
}

TEST_F(ClipBytesTest, ContentInformationAndOtherSchemes)
{
    ios::AVAssetResourceLoadingRequestRef information = Request(0, -1, true);
    EXPECT_TRUE(Serve(information));
    EXPECT_FALSE(information->IsFinished()) << "a request without a data request is left open";
    EXPECT_EQ("public.mpeg-4", information->GetContentInformationRequest()->contentType);
    EXPECT_EQ(int64_t(kSize), information->GetContentInformationRequest()->contentLength);
    EXPECT_TRUE(information->GetContentInformationRequest()->byteRangeAccessSupported);

    // The scheme is compared whole and by case: the last two differ from the served one only in
    // capitals or in one added letter.
    for (const char* scheme : {"http", "file", "ZorvaVideo", "zorvavideos"})
    {
        ios::AVAssetResourceLoadingRequestRef request = Request(0, 100, true, scheme);
        EXPECT_FALSE(Serve(request)) << scheme;
        EXPECT_EQ(0u, request->GetResponseCount());
    }
    EXPECT_TRUE(AVFoundationMediaLoader::SchemeSupported("zorvavideo"));
}
} // namespace
