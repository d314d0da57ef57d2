// How a run of batched sprites is split into draws and geometry jobs.

#include "Runtime/2D/Renderer/SpriteRendererJobs.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct BudgetCase
{
    int32_t workers;
    uint32_t budget;
};

TEST(SpriteBatchPlan, TheIndexBudgetShrinksWithTheWorkersDownTo4000)
{
    const BudgetCase cases[] = {{0, 32000}, {1, 32000}, {4, 8000}, {8, 4000}, {15, 4000}};
    for (const BudgetCase& c : cases)
        EXPECT_EQ(c.budget, GetSpriteBatchIndexBudget(c.workers)) << c.workers;
}

struct Plan
{
    dynamic_array<SpriteBatchDrawPlan> draws{kMemTempAlloc};
    dynamic_array<SpriteBatchJobPlan> jobs{kMemTempAlloc};
};

Plan PlanOf(const std::vector<uint32_t>& vertices, const std::vector<uint32_t>& indices, uint32_t budget)
{
    Plan plan;
    PlanSpriteBatchDraws(vertices.data(), indices.data(), vertices.size(), budget, plan.draws, plan.jobs);
    return plan;
}

TEST(SpriteBatchPlan, TwoHundredQuadsWithFourWorkersAreOneDrawOfFourJobs)
{
    const Plan plan = PlanOf(std::vector<uint32_t>(200, 4), std::vector<uint32_t>(200, 6),
                             GetSpriteBatchIndexBudget(4));
    ASSERT_EQ(1u, plan.draws.size());
    EXPECT_EQ(800u, plan.draws[0].vertexTotal);
    EXPECT_EQ(1200u, plan.draws[0].indexTotal);
    ASSERT_EQ(4u, plan.jobs.size());
    const uint32_t nodes[] = {64, 64, 64, 8};
    for (size_t j = 0; j < 4; ++j)
    {
        EXPECT_EQ(nodes[j], plan.jobs[j].nodeCount) << j;
        EXPECT_EQ(64u * 4u * uint32_t(j), plan.jobs[j].firstVertex) << j;
        EXPECT_EQ(nodes[j] * 6, plan.jobs[j].indexCount) << j;
    }
}

TEST(SpriteBatchPlan, JobsCloseAtTheBudgetAndDrawsBeforeTheIndexLimit)
{
    // 300-index sprites with a 4000-index budget: a job closes at its 14th node (4200 indices).
    Plan plan = PlanOf(std::vector<uint32_t>(30, 100), std::vector<uint32_t>(30, 300), 4000);
    ASSERT_EQ(1u, plan.draws.size());
    ASSERT_EQ(3u, plan.jobs.size());
    EXPECT_EQ(14u, plan.jobs[0].nodeCount);
    EXPECT_EQ(14u, plan.jobs[1].nodeCount);
    EXPECT_EQ(2u, plan.jobs[2].nodeCount);
    EXPECT_EQ(2800u, plan.jobs[2].firstVertex);

    // 16000 + 16000 reaches 32000: the second node starts a draw of its own, with vertices from 0.
    plan = PlanOf({10, 10}, {16000, 16000}, 32000);
    ASSERT_EQ(2u, plan.draws.size());
    EXPECT_EQ(1u, plan.draws[1].firstNode);
    EXPECT_EQ(1u, plan.draws[1].jobCount);
    EXPECT_EQ(0u, plan.jobs[plan.draws[1].firstJob].firstVertex);

    // One-triangle sprites: a draw takes at most 88 jobs of 64 nodes.
    plan = PlanOf(std::vector<uint32_t>(6000, 3), std::vector<uint32_t>(6000, 3), 32000);
    ASSERT_EQ(2u, plan.draws.size());
    EXPECT_EQ(88u, plan.draws[0].jobCount);
    EXPECT_EQ(88u * 64u, plan.draws[0].nodeCount);
    EXPECT_EQ(6000u - 88u * 64u, plan.draws[1].nodeCount);
}
} // namespace
