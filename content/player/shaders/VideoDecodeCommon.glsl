// The vertex stage of every video decode pass, and the BT.601 limited-range conversion in the same fixed
// steps as the CPU converter: (74 Y + 102 Cr - 14240) / 64 and its two siblings, over bytes 0..255.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    uv = in_TEXCOORD0;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec2 uv;
highp vec3 VideoYCbCrToRGB(highp float y, highp float cb, highp float cr)
{
    highp vec3 bytes = vec3(74.0 * y + 102.0 * cr - 14240.0 / 255.0, 74.0 * y - 52.0 * cr - 25.0 * cb + 8672.0 / 255.0,
                            74.0 * y + 127.0 * cb - 17440.0 / 255.0);
    return clamp(bytes / 64.0, 0.0, 1.0);
}
#endif
