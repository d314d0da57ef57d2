// The clamps of one quality level: values a level can store but the player cannot use are brought to the
// nearest value it can.

#include "Runtime/Graphics/QualitySettings.h"

#include <gtest/gtest.h>

namespace
{
TEST(QualitySettingTest, ConsistencyBringsFieldsToUsableValues)
{
    struct Case
    {
        const char* field;
        void (*set)(QualitySetting&, float);
        float (*get)(const QualitySetting&);
        float stored, expected;
    };
    const Case cases[] = {
        {"shadowCascades", [](QualitySetting& q, float v) { q.shadowCascades = int32_t(v); },
         [](const QualitySetting& q) { return float(q.shadowCascades); }, 3, 2},
        {"antiAliasing", [](QualitySetting& q, float v) { q.antiAliasing = int32_t(v); },
         [](const QualitySetting& q) { return float(q.antiAliasing); }, 3, 2},
        {"antiAliasing", [](QualitySetting& q, float v) { q.antiAliasing = int32_t(v); },
         [](const QualitySetting& q) { return float(q.antiAliasing); }, 16, 8},
        {"skinWeights", [](QualitySetting& q, float v) { q.skinWeights = int32_t(v); },
         [](const QualitySetting& q) { return float(q.skinWeights); }, 3, 4},
        {"skinWeights", [](QualitySetting& q, float v) { q.skinWeights = int32_t(v); },
         [](const QualitySetting& q) { return float(q.skinWeights); }, 7, 255},
        {"lodBias", [](QualitySetting& q, float v) { q.lodBias = v; },
         [](const QualitySetting& q) { return q.lodBias; }, 0.0f, 0.01f},
        {"textureQuality", [](QualitySetting& q, float v) { q.textureQuality = int32_t(v); },
         [](const QualitySetting& q) { return float(q.textureQuality); }, 12, 10},
        {"textureQuality", [](QualitySetting& q, float v) { q.textureQuality = int32_t(v); },
         [](const QualitySetting& q) { return float(q.textureQuality); }, 1, 1},
    };
    for (const Case& c : cases)
    {
        QualitySetting setting;
        c.set(setting, c.stored);
        setting.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expected, c.get(setting)) << c.field << " stored as " << c.stored;
    }
}
} // namespace
