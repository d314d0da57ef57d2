/*
 * Checks how particle noise settings are loaded, how the field is sampled and how the result
 * reaches the particles. Stored values go through NoiseStored and ReadStored into a NoiseModule,
 * while the update tests run a module over a ModuleFixture's arrays and read back samples, sizes
 * or animated velocity. The field functions are tested apart from particles, four coordinates at a
 * time. The splitting test first schedules a kernel that only records its ranges, then compares a
 * real split update with the same work done in smaller calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace particletest;

namespace
{
class NoiseModuleTest : public EngineTest
{
};

// The defaults lie inside the ranges tested below, so a case that changes one value sees the
// effect of that value alone.
struct NoiseStored
{
    int32_t octaves = 1;
    int32_t quality = 2;
    float frequency = 0.5f;
    float octaveMultiplier = 0.5f;
    float octaveScale = 2.0f;
    float strength = 1.0f;
    float positionAmount = 1.0f;
    static const char* GetTypeString() { return "NoiseModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Both curves are temporaries built from the plain floats, so data flows outwards only: a
        // transfer that reads would leave strength and positionAmount unchanged.
        MinMaxCurve s(kMemParticles), p(kMemParticles);
        s.Reset(MinMaxCurveMode::Scalar, strength);
        p.Reset(MinMaxCurveMode::Scalar, positionAmount);
        transfer.Transfer(s, "strength");
        transfer.Transfer(frequency, "frequency");
        transfer.Transfer(octaves, "octaves");
        transfer.Transfer(octaveMultiplier, "octaveMultiplier");
        transfer.Transfer(octaveScale, "octaveScale");
        transfer.Transfer(quality, "quality");
        transfer.Transfer(p, "positionAmount");
    }
};

// Loading brings octaves into 1 to 4, quality into 0 to 2 and frequency into 0.0001 to 100000. The
// octave multiplier is capped at 1, and the octave scale is at least 1.
TEST_F(NoiseModuleTest, StoredSettingsAreBroughtIntoTheirRanges)
{
    struct SettingsCase
    {
        const char* name;
        std::function<void(NoiseStored&)> store;
        std::function<void(const NoiseModule&)> check;
    };
    const SettingsCase cases[] = {
        {"octaves 0", [](NoiseStored& s) { s.octaves = 0; }, [](const NoiseModule& m) { EXPECT_EQ(1, m.octaves); }},
        {"octaves -3", [](NoiseStored& s) { s.octaves = -3; }, [](const NoiseModule& m) { EXPECT_EQ(1, m.octaves); }},
        {"octaves 7", [](NoiseStored& s) { s.octaves = 7; }, [](const NoiseModule& m) { EXPECT_EQ(4, m.octaves); }},
        {"quality 5", [](NoiseStored& s) { s.quality = 5; }, [](const NoiseModule& m) { EXPECT_EQ(2, m.quality); }},
        {"quality -1", [](NoiseStored& s) { s.quality = -1; }, [](const NoiseModule& m) { EXPECT_EQ(0, m.quality); }},
        {"frequency 0", [](NoiseStored& s) { s.frequency = 0.0f; },
         [](const NoiseModule& m) { EXPECT_EQ(0.0001f, m.frequency); }},
        {"frequency 1000000", [](NoiseStored& s) { s.frequency = 1000000.0f; },
         [](const NoiseModule& m) { EXPECT_EQ(100000.0f, m.frequency); }},
        {"octave multiplier 1.5", [](NoiseStored& s) { s.octaveMultiplier = 1.5f; },
         [](const NoiseModule& m) { EXPECT_EQ(1.0f, m.octaveMultiplier); }},
        {"octave scale 0.5", [](NoiseStored& s) { s.octaveScale = 0.5f; },
         [](const NoiseModule& m) { EXPECT_EQ(1.0f, m.octaveScale); }},
        {"strength 250000 but position amount 250000 stays",
         [](NoiseStored& s) { s.strength = s.positionAmount = 250000.0f; },
         [](const NoiseModule& m)
         {
             // Both curves were stored as 250000, so this pair shows that the cap of 100000
             // belongs to strength and is not a general rule for curves.
             EXPECT_EQ(100000.0f, m.strength.scalar);
             EXPECT_EQ(250000.0f, m.positionAmount.scalar);
         }},
    };
    for (const SettingsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NoiseStored stored;
        c.store(stored);
        NoiseModule module(kMemParticles);
        ReadStored(stored, module, "NoiseModule");
        c.check(module);
    }
}

TEST_F(NoiseModuleTest, MainUpdatesScrollTheFieldAndUnknownDimensionsLog)
{
    ModuleFixture f;
    NoiseModule module(kMemParticles);
    module.scrollSpeed.Reset(MinMaxCurveMode::ScalarPair, 3.0f);
    module.scrollSpeed.minScalar = -1.0f;
    // The pair's upper value 3 over a step of 0.5 gives the offset 1.5; the lower value -1 would
    // have given -0.5.
    module.Update(f.settings, f.buffer, 0, f.End(), Steps(0.5f), true, 1.0f);
    EXPECT_FLOAT_EQ(1.5f, module.scrollOffset);
    // With false in place of true the offset stays at 1.5, so a further update of the same frame
    // does not scroll the field twice.
    module.Update(f.settings, f.buffer, 0, f.End(), Steps(0.5f), false, 1.0f);
    EXPECT_FLOAT_EQ(1.5f, module.scrollOffset);

    // Set directly because loading would bring 3 down to 2. The update then reports once and
    // leaves the velocity alone, yet the offset still moves from 1.5 to 3.
    module.quality = 3;
    const Vector3f before = f.Animated(0);
    LogCapture log;
    module.Update(f.settings, f.buffer, 0, f.End(), Steps(0.5f), true, 1.0f);
    EXPECT_EQ(1, log.Count("Unexpected number of dimensions passed to particle noise"));
    EXPECT_FLOAT_EQ(3.0f, module.scrollOffset);
    EXPECT_EQ(before, f.Animated(0));
}

TEST_F(NoiseModuleTest, SizeAmountScalesTheStartSizeByTheLatestNoise)
{
    ModuleFixture f;
    f.buffer.EnsureNoiseSample();
    f.buffer.EnsureCurrentSize();
    const float latest[4] = {-1.0f, 0.0f, 0.25f, -0.25f};
    for (size_t i = 0; i < 4; ++i)
    {
        f.buffer.startSize[0][i] = 2.0f;
        // A stale 9 shows that the result is built from the start size and not from the previous
        // current size.
        f.buffer.currentSize[0][i] = 9.0f;
        f.buffer.noiseSample[0][i] = latest[i];
    }
    NoiseModule module(kMemParticles);
    module.sizeAmount.Reset(MinMaxCurveMode::Scalar, 4.0f);
    module.ApplySizeAmount(f.buffer, false, 0, 4);
    // Around the start size 2, samples of 0.25 and -0.25 give 3 and 1. The sample -1 would go
    // below zero, so the size stops at 0.
    const float expected[4] = {0.0f, 2.0f, 3.0f, 1.0f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(expected[i], f.buffer.currentSize[0][i]) << i;
}

TEST_F(NoiseModuleTest, DerivativesOfTheNoiseField)
{
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float c0[4] = {0.25f, 1.75f, -0.25f, 0.5f}, zero[4] = {};
    float d0[4], d1[4];
    NoiseDerivatives1D(c0, zero, zero, one, d0, d1);
    const float expected1D[4] = {-2.640625f, -2.640625f, -2.640625f, 0.0f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(expected1D[k], d0[k], 1e-6f) << k;
        EXPECT_EQ(0.0f, d1[k]);
    }
    // A lattice point gives 2f times its gradient; 256 cells apart the field repeats.
    const float lattice[4] = {0.0f, 256.0f, 3.0f, 259.0f}, two[4] = {2.0f, 2.0f, 1.0f, 1.0f};
    NoiseDerivatives1D(lattice, zero, zero, two, d0, d1);
    // The gradient at cell 0 is -1, so frequency 2 gives 2 x 2 x -1 = -4. At that frequency
    // coordinate 256 is cell 512, two whole periods on.
    EXPECT_EQ(-4.0f, d0[0]);
    EXPECT_EQ(d0[0], d0[1]);
    EXPECT_EQ(d0[2], d0[3]);

    // Lanes 0 and 1 differ by 256 in x only, which tests the repeat in two dimensions; the last
    // two lanes are filler.
    const float x2[4] = {0.25f, 256.25f, 0.25f, 0.25f}, y2[4] = {0.75f, 0.75f, 0.75f, 0.75f};
    NoiseDerivatives2D(x2, y2, zero, one, d0, d1);
    EXPECT_NEAR(-0.644053f, d0[0], 1e-5f);
    EXPECT_NEAR(-0.123155f, d1[0], 1e-5f);
    EXPECT_NEAR(d0[0], d0[1], 1e-5f);

    const float x3[4] = {0.5f, 0.5f, 0.5f, 0.5f}, y3[4] = {0.25f, 0.25f, 0.25f, 0.25f},
                z3[4] = {0.75f, 0.75f, 0.75f, 0.75f};
    NoiseDerivatives3D(x3, y3, z3, one, d0, d1);
    EXPECT_NEAR(-1.020930f, d0[0], 1e-5f);
    EXPECT_NEAR(1.136110f, d1[0], 1e-5f);

    // Three octaves of weights 1, 0.5 and 0.25 divide by 1.75.
    float f0[4], f1[4], e0[4], e1[4];
    FractalNoiseDerivatives(3, x3, y3, z3, 1.0f, 3, 2.0f, 0.5f, f0, f1);
    float sum0 = d0[0], sum1 = d1[0];
    // An octave scale of 2 puts the octaves at frequencies 1, 2 and 4. The derivatives already
    // carry their frequency's factor, so the sums apply only the octave weights.
    const float two4[4] = {2.0f, 2.0f, 2.0f, 2.0f}, four4[4] = {4.0f, 4.0f, 4.0f, 4.0f};
    NoiseDerivatives3D(x3, y3, z3, two4, e0, e1);
    sum0 += 0.5f * e0[0];
    sum1 += 0.5f * e1[0];
    NoiseDerivatives3D(x3, y3, z3, four4, e0, e1);
    sum0 += 0.25f * e0[0];
    sum1 += 0.25f * e1[0];
    EXPECT_NEAR(sum0 / 1.75f, f0[0], 1e-5f);
    EXPECT_NEAR(sum1 / 1.75f, f1[0], 1e-5f);
    // A multiplier of 0 leaves the weights 1, 0 and 0, whose sum is 1, so the result is the first
    // octave alone.
    FractalNoiseDerivatives(3, x3, y3, z3, 1.0f, 3, 2.0f, 0.0f, f0, f1);
    EXPECT_NEAR(d0[0], f0[0], 1e-6f);
}

TEST_F(NoiseModuleTest, OneDimensionalNoiseOfEachAxisFollowsOneCoordinate)
{
    ModuleFixture f;
    f.buffer.EnsureNoiseSample();
    NoiseModule module(kMemParticles);
    module.quality = 0;
    // Particles 0 and 1 share y, 0 and 2 share z, 0 and 3 share x.
    f.SetPosition(0, Vector3f(0.1f, 0.2f, 0.3f));
    f.SetPosition(1, Vector3f(0.7f, 0.2f, 0.9f));
    f.SetPosition(2, Vector3f(0.8f, 0.6f, 0.3f));
    f.SetPosition(3, Vector3f(0.1f, 0.5f, 0.4f));
    module.Update(f.settings, f.buffer, 0, f.End(), Steps(0.1f), true, 0.0f);
    auto noise = [&](size_t i, int a) { return f.buffer.noiseSample[a][i]; };
    // Sharing y makes axis 0 equal, sharing z axis 1, and sharing x axis 2: each axis reads the
    // coordinate after its own, wrapping round.
    EXPECT_EQ(noise(0, 0), noise(1, 0));
    EXPECT_EQ(noise(0, 1), noise(2, 1));
    EXPECT_EQ(noise(0, 2), noise(3, 2));
    // Particles 0 and 2 differ in y, so axis 0 must differ too; a constant field would pass the
    // equalities above.
    EXPECT_NE(noise(0, 0), noise(2, 0));
    // The noise lives in animatedVelocity, times the position amount 1.
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(noise(0, a), f.Animated(0)[a]);
}

TEST_F(NoiseModuleTest, UpdatesSplitIntoJobsOfAboutFiveHundred)
{
    struct SplitCase
    {
        size_t count;
        std::vector<size_t> sizes;
    };
    // 501 needs two jobs: 250.5 rounds up to 252, a multiple of four, and 249 remain. 1001 needs
    // three: 333.7 becomes 336, and the last takes 329. An empty list checks only the number of
    // jobs, 17000 / 500 = 34.
    const SplitCase cases[] = {{500, {500}}, {501, {252, 249}}, {1001, {336, 336, 329}}, {17000, {}}};
    EnsureParticleJobSystem();
    // The recorder captures nothing, so its records must be static. Jobs may run on several
    // threads at once, hence the lock.
    static std::mutex s_Lock;
    static std::vector<std::pair<size_t, size_t>> s_Ranges;
    static std::vector<std::thread::id> s_Threads;
    const NoiseKernelFunc recorder = [](void* data)
    {
        const NoiseJobData& job = *static_cast<const NoiseJobData*>(data);
        std::lock_guard<std::mutex> hold(s_Lock);
        s_Ranges.push_back({job.begin, job.end});
        s_Threads.push_back(std::this_thread::get_id());
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.count);
        ModuleFixture f(c.count);
        NoiseModule module(kMemParticles);
        s_Ranges.clear();
        s_Threads.clear();
        ScheduleNoiseKernel(recorder, module, f.settings, f.buffer, 0, c.count, Steps(0.1f));
        // Jobs may record in any order. Reading without the lock relies on every job having
        // finished when ScheduleNoiseKernel returns.
        std::sort(s_Ranges.begin(), s_Ranges.end());
        size_t covered = 0;
        for (size_t k = 0; k < s_Ranges.size(); ++k)
        {
            // Each range must start where the previous one ended, which rules out gaps and
            // overlaps.
            EXPECT_EQ(covered, s_Ranges[k].first);
            if (!c.sizes.empty())
            {
                EXPECT_EQ(c.sizes[k], s_Ranges[k].second - s_Ranges[k].first);
            }
            covered = s_Ranges[k].second;
        }
        EXPECT_EQ(c.count, covered);
        if (c.sizes.size() == 1)
        {
            // A single range runs on the calling thread. The thread ids were not sorted along with
            // the ranges, so the two lists correspond only when there is one entry.
            EXPECT_EQ(std::this_thread::get_id(), s_Threads[0]);
        }
        if (c.sizes.empty())
        {
            EXPECT_EQ(34u, s_Ranges.size());
        }
    }

    // Split or not, the field is the same.
    ModuleFixture whole(1001), split(1001);
    // 1001 rounded up to a group of four is 1004, so the three spare elements get positions too.
    for (size_t i = 0; i < 1004; ++i)
        for (ModuleFixture* f : {&whole, &split})
            f->SetPosition(i, Vector3f(0.01f * float(i), 0.02f * float(i), -0.03f * float(i)));
    NoiseModule module(kMemParticles);
    module.octaves = 2;
    module.separateAxes = true;
    // The calls cover 0 to 500, 500 to 1000 and 1000 to 1001, each small enough for one job and
    // starting on a multiple of four. Passing false keeps the scroll offset still between them.
    for (size_t first = 0; first < 1001; first += 500)
        module.Update(whole.settings, whole.buffer, first, std::min<size_t>(1001, first + 500), Steps(0.1f), false,
                      0.0f);
    module.Update(split.settings, split.buffer, 0, 1001, Steps(0.1f), false, 0.0f);
    // Steps of 97 sample particles 0 to 970, which fall in all three jobs of the split update. The
    // comparison is exact, so where a job begins must not affect the values.
    for (size_t i = 0; i < 1001; i += 97)
        EXPECT_EQ(whole.Animated(i), split.Animated(i)) << i;
}
} // namespace
