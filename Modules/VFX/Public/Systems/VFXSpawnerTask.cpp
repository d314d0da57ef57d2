/*
 * Implements the built-in spawner blocks, which add to the spawn count or write an attribute into
 * the output, and the factory that picks a block class by task type. Initialize turns parameter
 * names into word offsets, with -1 for an absent one. DoPlay draws the random starting values, and
 * DoUpdate reads the value container at the stored offsets, so changed values take effect at the
 * next read. Reads rely on HasWords to refuse an offset that is not there.
 */
#include "Modules/VFX/Public/Systems/VFXSpawnerTask.h"

#include "Modules/VFX/Public/Systems/VFXSpawnerCustomCallback.h"
#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXSpawnerState.h"
#include "Modules/VFX/Public/VFXSystemDesc.h"
#include "Modules/VFX/Public/VFXValueContainer.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace spawnertask
{
const char* const kTaskSource = "./Modules/VFX/Public/Systems/VFXSpawnerTask.cpp";

struct ParameterNames
{
    FastPropertyName rate{"Rate"};
    FastPropertyName count{"Count"};
    FastPropertyName delay{"Delay"};
    FastPropertyName nb{"nb"};
    FastPropertyName period{"period"};
};
const ParameterNames& SpawnerParameterNames()
{
    static const ParameterNames names;
    return names;
}

// On failure value is left untouched, so the caller must test the result before using it.
bool ReadFloat(const VFXValueContainer& values, int32_t offset, float& value)
{
    if (!values.HasWords(offset, 1))
        return false;
    value = values.GetFloat(offset);
    return true;
}

// min + (max - min) x r for the two floats at the offset.
bool DrawFromRange(const VFXValueContainer& values, int32_t offset, RandomGenerator& random, float& value)
{
    // On failure no random number is drawn and value keeps what it held.
    if (!values.HasWords(offset, 2))
        return false;
    const float min = values.GetFloat(offset);
    const float max = values.GetFloat(offset + 1);
    // With 2 and 6 at the offset and a draw of 0.25, the result is 2 + 4 x 0.25 = 3.
    value = min + (max - min) * DrawSpawnerRandom(random);
    return true;
}

void AddSpawnCount(VFXSpawnerState& state, float count)
{
    // Without a count to add to, the amount is dropped.
    if (float* spawnCount = state.SpawnCount())
        *spawnCount += count;
}
} // namespace spawnertask
} // namespace

using namespace spawnertask;

// The caller owns the block, must call Initialize before using it, and deletes it with the same
// label. An unknown type gives null.
VFXSpawnerTask* CreateSpawnerTask(int32_t type, MemLabelId label)
{
    switch (type)
    {
    case 0x10000000:
        return ZORVA_NEW(VFXSpawnerConstantRate, label)();
    case 0x10000001:
        return ZORVA_NEW(VFXSpawnerBurst, label)();
    case 0x10000002:
        return ZORVA_NEW(VFXSpawnerPeriodicBurst, label)();
    case 0x10000003:
        return ZORVA_NEW(VFXSpawnerVariableRate, label)();
    case 0x10000004:
        return ZORVA_NEW(VFXSpawnerCustomCallback, label)();
    case 0x10000005:
        return ZORVA_NEW(VFXSpawnerSetAttribute, label)();
    default:
        return nullptr;
    }
}

namespace
{
// The expression of a mapping, or null outside the asset's expressions.
const VFXExpressionContainer::Expression* MappedExpression(const VisualEffect& component, const VFXMapping& mapping)
{
    const VisualEffectAsset* asset = component.GetAsset();
    if (asset == nullptr)
        return nullptr;
    const dynamic_array<VFXExpressionContainer::Expression>& expressions =
        asset->GetInfos().m_Expressions.m_Expressions;
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    return mapping.index >= 0 && size_t(mapping.index) < expressions.size() ? &expressions[mapping.index] : nullptr;
}
} // namespace

int32_t FindSpawnerParameter(const VisualEffect& component, const VFXTaskDesc& task, int32_t name)
{
    // Searches backwards, so the last mapping of a repeated name wins. The decrement inside the
    // condition lets the unsigned index stop after 0 without wrapping into the loop.
    for (size_t i = task.values.size(); i-- > 0;)
        if (task.values[i].nameId.index == name)
        {
            const VFXExpressionContainer::Expression* expression = MappedExpression(component, task.values[i]);
            // If the winning mapping has no valid expression the result is -1; earlier mappings of
            // the same name are not tried.
            return expression != nullptr ? expression->valueIndex : -1;
        }
    return -1;
}

void VFXSpawnerBuiltIn::OnUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random,
                                 VisualEffect&)
{
    // Built-in blocks do nothing while the spawner is stopped. A scripted block does not pass
    // through this gate.
    if (state.IsPlaying())
        DoUpdate(values, state, random);
}

void VFXSpawnerConstantRate::Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState&)
{
    m_Rate = FindSpawnerParameter(component, task, SpawnerParameterNames().rate.index);
}

void VFXSpawnerConstantRate::DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator&)
{
    float rate;
    // A rate of 30 over a step of 0.02 adds 0.6. The system carries the fraction over, so low
    // rates still spawn after several frames.
    if (ReadFloat(values, m_Rate, rate))
        AddSpawnCount(state, rate * state.DeltaTime());
}

void VFXSpawnerBurst::Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState&)
{
    m_Fired = false;
    m_Delay = 0.0f;
    m_Count = FindSpawnerParameter(component, task, SpawnerParameterNames().count.index);
    m_DelayRange = FindSpawnerParameter(component, task, SpawnerParameterNames().delay.index);
}

void VFXSpawnerBurst::DoPlay(VFXValueContainer& values, VFXSpawnerState&, RandomGenerator& random)
{
    m_Fired = false;
    // Without a delay the burst never fires.
    if (!DrawFromRange(values, m_DelayRange, random, m_Delay))
        m_Fired = true;
}

void VFXSpawnerBurst::DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random)
{
    // The burst waits for the first update whose total time has reached the delay. The negated
    // comparison also holds it back when either number is NaN.
    if (m_Fired || !(state.TotalTime() >= m_Delay))
        return;
    // Set before the count is read, so a missing count still uses up this play's burst.
    m_Fired = true;
    float count;
    if (DrawFromRange(values, m_Count, random, count))
        AddSpawnCount(state, count);
}

void VFXSpawnerPeriodicBurst::Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState&)
{
    m_Next = 0.0f;
    m_Nb = FindSpawnerParameter(component, task, SpawnerParameterNames().nb.index);
    m_Period = FindSpawnerParameter(component, task, SpawnerParameterNames().period.index);
}

void VFXSpawnerPeriodicBurst::DoPlay(VFXValueContainer& values, VFXSpawnerState&, RandomGenerator& random)
{
    // The drawn period itself is the first due time, so the first burst waits one period instead
    // of coming at once.
    if (!DrawFromRange(values, m_Period, random, m_Next))
        m_Next = 0.0f;
}

void VFXSpawnerPeriodicBurst::DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random)
{
    // Both ranges are checked before anything changes, so m_Next does not move on when the burst's
    // count could not be read.
    if (!values.HasWords(m_Period, 2) || !values.HasWords(m_Nb, 2) || !(state.TotalTime() >= m_Next))
        return;
    const float start = m_Next;
    // DoPlay is reused to draw the next period into m_Next, which is why the old due time is saved
    // first. A burst due at 1.5 with a new period of 0.5 makes the next one due at 2.0.
    DoPlay(values, state, random);
    // Counted from the due time, not from the current time, so late updates do not shift the
    // rhythm. At most one burst fires per update; after a long frame the overdue ones follow in
    // later updates.
    m_Next = start + m_Next;
    float count;
    if (DrawFromRange(values, m_Nb, random, count))
        AddSpawnCount(state, count);
}

void VFXSpawnerVariableRate::Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState&)
{
    m_RateFrom = m_RateTo = m_TimeFrom = m_TimeTo = 0.0f;
    m_Nb = FindSpawnerParameter(component, task, SpawnerParameterNames().nb.index);
    m_Period = FindSpawnerParameter(component, task, SpawnerParameterNames().period.index);
}

void VFXSpawnerVariableRate::NewSegment(const VFXValueContainer& values, RandomGenerator& random, float start)
{
    // The new segment starts at the rate where the last one ended, which keeps the rate
    // continuous.
    m_RateFrom = m_RateTo;
    m_TimeFrom = start;
    // Zero remains if a draw fails. DoPlay and DoUpdate check both ranges beforehand, so their
    // draws succeed.
    float rate = 0.0f, length = 0.0f;
    DrawFromRange(values, m_Nb, random, rate);
    DrawFromRange(values, m_Period, random, length);
    m_RateTo = rate;
    m_TimeTo = start + length;
}

void VFXSpawnerVariableRate::DoPlay(VFXValueContainer& values, VFXSpawnerState&, RandomGenerator& random)
{
    if (!values.HasWords(m_Nb, 2) || !values.HasWords(m_Period, 2))
        return;
    // Called twice on purpose: the first call draws a rate into m_RateTo, the second moves it to
    // m_RateFrom and draws the target. With a single call the run would start from the rate left
    // by the previous one.
    NewSegment(values, random, 0.0f);
    NewSegment(values, random, 0.0f);
}

void VFXSpawnerVariableRate::DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator& random)
{
    if (!values.HasWords(m_Nb, 2) || !values.HasWords(m_Period, 2))
        return;
    const float total = state.TotalTime();
    const float length = m_TimeTo - m_TimeFrom;
    float rate;
    // A segment of no length cannot be divided by, so the else branch replaces it with a new one.
    if (length > 0.0f)
    {
        // For rates 10 to 20 over times 2 to 4, a total of 2.5 gives u = 0.25 and a rate of 12.5.
        const float u = (total - m_TimeFrom) / length;
        if (u < 0.0f)
            rate = m_RateFrom;
        else if (std::min(u, 1.0f) == 1.0f)
        {
            // The next segment starts at the current time, not at m_TimeTo, so time past the end
            // is not made up. This update uses the rate the old segment ended on.
            NewSegment(values, random, total);
            rate = m_RateFrom;
        }
        else
            rate = m_RateFrom + u * (m_RateTo - m_RateFrom);
    }
    else
    {
        NewSegment(values, random, total);
        rate = m_RateFrom;
    }
    AddSpawnCount(state, rate * state.DeltaTime());
}

void VFXSpawnerSetAttribute::Initialize(VisualEffect& component, const VFXTaskDesc& task, VFXSpawnerState& state)
{
    m_ValueOffset = -1;
    // Stays -1 unless everything below succeeds, and DoUpdate does nothing while it is negative.
    m_AttributeOffset = -1;
    m_ByteCount = 0;
    if (task.values.empty())
        return;
    // Only the first mapping is used: its name selects the attribute and its expression supplies
    // the value.
    const VFXMapping& mapping = task.values[0];
    const VFXExpressionContainer::Expression* expression = MappedExpression(component, mapping);
    if (expression == nullptr)
        return;
    const int32_t type = VFXExpressionContainer::FindResultType(expression->op, expression->data);
    m_ByteCount = 4 * VFXValueContainer::FindValueTypeSize(type);
    m_ValueOffset = expression->valueIndex;
    // The range test depends on the order of the value type enumerators; boolean is accepted
    // separately.
    const bool plain = (type >= kVFXValueFloat && type <= kVFXValueUint32) || type == kVFXValueBoolean;
    if (!plain)
    {
        DebugStringToFilePrintf(kTaskSource, __LINE__, kLogModeError, "Invalid VFXValueType: %d", type);
        return;
    }
    const VFXAttributeBuffer* output = state.Attribute() != nullptr ? state.Attribute()->GetBuffer() : nullptr;
    int32_t attributeType;
    uint32_t offset;
    // The types must match exactly because DoUpdate copies raw words without converting them.
    if (output != nullptr && output->FindAttribute(mapping.nameId.index, attributeType, offset) &&
        attributeType == type)
        m_AttributeOffset = int32_t(offset);
}

void VFXSpawnerSetAttribute::DoUpdate(VFXValueContainer& values, VFXSpawnerState& state, RandomGenerator&)
{
    VFXAttributeBuffer* output = state.Attribute() != nullptr ? state.Attribute()->GetBuffer() : nullptr;
    const uint32_t words = m_ByteCount / 4;
    if (m_AttributeOffset < 0 || output == nullptr || output->GetCapacity() == 0 ||
        !values.HasWords(m_ValueOffset, words))
        return;
    // Only inside the first element the output holds.
    const uint64_t element = std::min<uint64_t>(output->GetStride(), output->GetData().size());
    if (uint64_t(m_AttributeOffset) + words > element)
        return;
    // Both offsets count words while the length is in bytes.
    std::memcpy(output->GetData().data() + m_AttributeOffset, values.GetWords().data() + m_ValueOffset, m_ByteCount);
}
