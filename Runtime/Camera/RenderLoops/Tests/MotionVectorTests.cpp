// Which objects the motion-vector pass draws and with what: nothing in mode 0; an object that moved in this
// frame, or that carries last frame's positions, always; a static one only with its own pass or when it must
// show no motion.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderNode.h"

#include <gtest/gtest.h>

namespace
{
TEST(MotionVectorDraws, ObjectsDrawByModeMotionAndTheirOwnPass)
{
    struct Case
    {
        const char* name;
        uint32_t mode;
        bool ownMotion;
        uint32_t stamp;
        float moved;
        bool ownPass;
        int32_t draw;
    } cases[] = {
        {"mode 0 never", 0, true, 7, 1.0f, true, kMotionVectorSkip},
        {"static, plain", 1, false, 7, 0.0f, false, kMotionVectorSkip},
        {"within 1e-5 is static", 1, false, 7, 5e-6f, false, kMotionVectorSkip},
        {"moved this frame", 1, false, 7, 0.25f, false, kMotionVectorBuiltinPass},
        {"moved in another frame", 1, false, 6, 0.25f, false, kMotionVectorSkip},
        {"no motion shown", 2, false, 7, 0.0f, false, kMotionVectorBuiltinPass},
        {"own pass", 1, false, 3, 0.0f, true, kMotionVectorOwnPass},
        {"own motion", 1, true, 3, 0.0f, false, kMotionVectorBuiltinPass},
    };
    for (const Case& c : cases)
    {
        RenderNode node = {};
        node.rendererData.flags = (c.mode << kRendererMotionVectorShift) | (c.ownMotion ? kRendererDrawsOwnMotion : 0u);
        node.transformInfo.worldMatrix.SetTranslate(Vector3f(1 + c.moved, 2, 3));
        node.transformInfo.prevWorldMatrix.SetTranslate(Vector3f(1, 2, 3));
        node.transformInfo.transformUpdateFrame = c.stamp;
        EXPECT_EQ(c.draw, ChooseMotionVectorDraw(node, 7, c.ownPass)) << c.name;
    }
}
} // namespace
