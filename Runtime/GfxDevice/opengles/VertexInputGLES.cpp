/*
 * Turns a draw's channel layout into vertex attribute calls and sends a program's uniform values
 * when they are due; the two halves share no state. Binding decodes one word per channel and ends
 * by disabling the attributes it did not set. For uniforms, Build lays out one float array and
 * must run before Set. Set stamps an entry only when its bytes differ, and UploadChanged, reached
 * through Upload, compares those stamps with the last upload's and picks the GL call from the
 * uniform's shape and base type.
 */
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cstring>

bool BindVertexAttributesGLES(ApiGLES& api, uint32_t channelMask, const uint32_t* channelWords,
                              const VertexStreamGLES* streams, int streamCount, int firstVertex, int)
{
    bool complete = true;
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttributes;
    uint32_t bound = 0;
    int location = 0;
    // The program's channels only, lowest first: each takes the next attribute location.
    for (uint32_t channels = channelMask; channels != 0; channels &= channels - 1)
    {
        const uint32_t channel = uint32_t(std::countr_zero(channels));
        // The location is taken before the skips below, so a channel without data still uses up
        // its number: mask 0b1011 gives channels 0, 1 and 3 the locations 0, 1 and 2 even when
        // channel 1 has no buffer.
        const int k = location++;
        const uint32_t word = channelWords[channel];
        if (word == 0)
            continue;
        const int stream = int(word & 0xFF);
        // The default-values stream (stream == streamCount) comes with the device's dynamic geometry.
        if (stream >= streamCount || streams[stream].buffer == nullptr)
            continue;
        // Tested after the skips, so only a channel that really has data can cause the warning and
        // the false answer.
        if (k >= maxAttributes)
        {
            PrintConsole("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", k,
                         maxAttributes);
            complete = false;
            continue;
        }
        const BufferGLES& buffer = static_cast<const BufferGLES&>(*streams[stream].buffer);
        const uint32_t stride = streams[stream].stride;
        const uint32_t name = buffer.GetDataBuffer() != nullptr ? buffer.GetDataBuffer()->GetName() : 0;
        // The first vertex is folded into the byte offset. For word 0x03020C01 (stream 1, offset
        // 12, format 2, three components), first vertex 10 and stride 32 give 12 + 320 = 332.
        const uint64_t offset = ((word >> 8) & 0xFF) + uint64_t(int64_t(firstVertex) * stride);
        api.SetVertexAttrib(k, name, (word >> 16) & 0xFF, (word >> 24) & 0xF, int32_t(stride), offset);
        bound |= 1u << k;
    }
    // Attributes left enabled by an earlier draw would otherwise still be fetched in this one.
    api.DisableVertexAttribsExcept(bound, maxAttributes);
    return complete;
}

void UniformArrayGLES::Build(const std::vector<UniformDescGLES>& uniforms)
{
    m_Entries.resize(uniforms.size());
    m_Locations.resize(uniforms.size());
    uint32_t offset = 0;
    for (size_t i = 0; i < uniforms.size(); ++i)
    {
        const UniformDescGLES& u = uniforms[i];
        // Offsets count floats, not bytes: a 4 x 4 matrix followed by an array of three 1 x 4
        // vectors gives offsets 0 and 16 and 28 floats in all.
        m_Entries[i] = Entry{u.id, offset, 0};
        m_Locations[i] = u.location;
        offset += uint32_t(std::max(1, u.arraySize)) * u.rows * u.columns;
    }
    // NaN never equals a written value: every entry counts as changed on its first write.
    uint32_t nanBits = 0x7FC00000u;
    float nan;
    std::memcpy(&nan, &nanBits, 4);
    m_Values.assign(offset, nan);
    m_Newest = 0;
}

void UniformArrayGLES::Set(size_t index, const float* values, size_t count, uint32_t stamp)
{
    float* dst = m_Values.data() + m_Entries[index].offset;
    // Bytes are compared, not float values, so integers kept in the float array compare exactly
    // and a change from 0.0 to -0.0 counts. The count must fit the room Build gave the entry, or
    // the copy runs into the next uniform's values.
    if (std::memcmp(dst, values, count * sizeof(float)) == 0)
        return;
    std::memcpy(dst, values, count * sizeof(float));
    m_Entries[index].changed = stamp;
    // Upload looks at this stamp first; if it lagged behind the entries, their changes would not
    // be sent.
    m_Newest = std::max(m_Newest, stamp);
}

void UniformArrayGLES::UploadChanged(ApiGLES& api, uint32_t lastUploadStamp,
                                     const std::vector<UniformDescGLES>& uniforms, const int32_t* locations) const
{
    const GLESEntryPoints& gl = api.gl;
    for (size_t i = 0; i < m_Entries.size() && i < uniforms.size(); ++i)
    {
        const Entry& e = m_Entries[i];
        // An equal stamp is sent as well: with a last upload at 7, an entry changed at 7 goes up
        // and one changed at 6 does not. A value set after the upload but under the same stamp is
        // thus not lost.
        if (e.changed < lastUploadStamp)
            continue;
        const UniformDescGLES& u = uniforms[i];
        const GLint location = locations != nullptr ? locations[i] : m_Locations[i];
        const GLsizei count = std::max(1, u.arraySize);
        const float* data = m_Values.data() + e.offset;
        const bool rowVectors = (u.flags & 2) != 0;
        if (u.rows == 4 && u.columns == 4)
        {
            // The count is in vectors here and in matrices below: an array of two goes up as 8
            // vectors or as 2 matrices.
            if (rowVectors)
                gl.glUniform4fv(location, 4 * count, data);
            else
                gl.glUniformMatrix4fv(location, count, GL_FALSE, data);
        }
        else if (u.rows == 3 && u.columns == 3)
        {
            if (rowVectors)
                gl.glUniform3fv(location, 3 * count, data);
            else
                gl.glUniformMatrix3fv(location, count, GL_FALSE, data);
        }
        else if (u.rows == 1)
        {
            // Set copied the values in bit for bit, so integers are read back from the same
            // storage under their own type, without a numeric conversion.
            const GLint* ints = reinterpret_cast<const GLint*>(data);
            const GLuint* uints = reinterpret_cast<const GLuint*>(data);
            switch (u.columns)
            {
            case 1:
                u.baseType == 0   ? gl.glUniform1fv(location, count, data)
                : u.baseType == 5 ? gl.glUniform1uiv(location, count, uints)
                                  : gl.glUniform1iv(location, count, ints);
                break;
            case 2:
                u.baseType == 0   ? gl.glUniform2fv(location, count, data)
                : u.baseType == 5 ? gl.glUniform2uiv(location, count, uints)
                                  : gl.glUniform2iv(location, count, ints);
                break;
            case 3:
                u.baseType == 0   ? gl.glUniform3fv(location, count, data)
                : u.baseType == 5 ? gl.glUniform3uiv(location, count, uints)
                                  : gl.glUniform3iv(location, count, ints);
                break;
            case 4:
                u.baseType == 0   ? gl.glUniform4fv(location, count, data)
                : u.baseType == 5 ? gl.glUniform4uiv(location, count, uints)
                                  : gl.glUniform4iv(location, count, ints);
                break;
            default:
                break;
            }
        }
    }
}
