/*
 * Ties the lifetime of a kit system to the atlas and textures its outputs use, and turns the kit's
 * news of fresh output into dirty and filled marks, from which the manager's update later decides
 * what to upload.
 */
#include "Runtime/GI/Enlighten/AtlasedSystem.h"

#include "Runtime/GI/Enlighten/ZorvaGPUTexture.h"

AtlasedSystem::~AtlasedSystem()
{
    for (int32_t output = 0; output < kOutputCount; ++output)
    {
        // One reference goes back per output, matching the one GetAtlasOutputPointer took for each
        // output.
        if (m_Atlas != nullptr)
            m_Atlas->referenceCount.fetch_sub(1, std::memory_order_acq_rel);
        if (m_OutputTextures[output] != nullptr)
            m_OutputTextures[output]->Release();
        m_OutputTextures[output] = nullptr;
    }
}

bool AtlasedSystem::OnOutputWritten()
{
    Enlighten::BaseSystemSolutionSpace* space = GetSolutionSpace(0);
    if (space == nullptr)
        return false;
    bool answer = space->HasNewOutput();
    if (!answer)
        return answer;
    space->CommitOutputs();
    for (int32_t output = 0; output < kOutputCount; ++output)
    {
        answer = space->IsOutputValid(output);
        if (m_Atlas != nullptr)
        {
            m_Atlas->dirty[output] = 1;
            m_Atlas->filled[output] = answer ? 1 : 0;
        }
    }
    return answer;
}

void AtlasedSystem::SetOutputTextures(ZorvaGPUTexture* irradiance, ZorvaGPUTexture* directionality)
{
    m_OutputTextures[0] = irradiance;
    m_OutputTextures[1] = directionality;
}
