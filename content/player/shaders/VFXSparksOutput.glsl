// The sample effect's particles as camera-facing quads of the shared quad index buffer (no vertex streams: the
// index is the vertex, 2048 quads to an instance). The quad's particle comes from the indirect buffer's sorted
// list, or with VFX_DIRECT is the quad's own index. Colour over life from the baked gradient's row
// "colorOverLife", size over life from the baked curve "sizeOverLife" (u = t x + y, row z, channel in w's bits).
// Dead particles and quads past the capacity fall outside the view.
#ifdef VERTEX
layout(std430, binding = 0) readonly buffer attributeBuffer { highp uint attributes[]; };
#ifndef VFX_DIRECT
layout(std430, binding = 1) readonly buffer indirectBuffer { highp uint particleIndices[]; };
#endif
// The capacity, which lays the attributes out (the buffers bound to a draw may be longer); its bits come as a
// float's.
uniform highp float nbMax;
uniform highp mat4 zorva_MatrixV;
uniform highp sampler2D bakedTexture;
uniform highp float colorOverLife;
uniform highp vec4 sizeOverLife;
ZORVA_VARYING_OUT lowp vec4 v_Color;
void main()
{
    highp uint quad = uint(gl_VertexID) / 4u + uint(gl_InstanceID) * 2048u;
    highp uint corner = uint(gl_VertexID) % 4u;
    highp uint capacity = floatBitsToUint(nbMax);
#ifdef VFX_DIRECT
    highp uint index = quad;
#else
    highp uint index = quad < capacity ? particleIndices[quad] : capacity;
#endif
    v_Color = vec4(0.0);
    if (index >= capacity || attributes[8u * capacity + index] == 0u)
    {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    highp vec3 position = vec3(uintBitsToFloat(attributes[index * 3u]), uintBitsToFloat(attributes[index * 3u + 1u]),
                               uintBitsToFloat(attributes[index * 3u + 2u]));
    highp float age = uintBitsToFloat(attributes[6u * capacity + index * 2u]);
    highp float lifetime = uintBitsToFloat(attributes[6u * capacity + index * 2u + 1u]);
    highp float t = lifetime > 0.0 ? clamp(age / lifetime, 0.0, 1.0) : 1.0;
    v_Color = textureLod(bakedTexture, vec2((t * 127.0 + 0.5) / 128.0, colorOverLife), 0.0);
    highp vec4 sizes = textureLod(bakedTexture, vec2(clamp(t * sizeOverLife.x + sizeOverLife.y, 0.0, 1.0),
                                                     sizeOverLife.z), 0.0);
    highp uint channel = floatBitsToUint(sizeOverLife.w) & 3u;
    highp float size = channel == 0u ? sizes.x : channel == 1u ? sizes.y : channel == 2u ? sizes.z : sizes.w;
    highp vec3 right = vec3(zorva_MatrixV[0][0], zorva_MatrixV[1][0], zorva_MatrixV[2][0]);
    highp vec3 up = vec3(zorva_MatrixV[0][1], zorva_MatrixV[1][1], zorva_MatrixV[2][1]);
    highp vec2 offset = vec2(float(corner & 1u), float(corner >> 1)) - 0.5;
    gl_Position = zorva_MatrixVP * vec4(position + (right * offset.x + up * offset.y) * size, 1.0);
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN lowp vec4 v_Color;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = v_Color;
}
#endif
