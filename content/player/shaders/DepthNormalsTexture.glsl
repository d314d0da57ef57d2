// View-space normal and linear depth of an opaque surface: the normal's x and y over (z + 1), scaled by
// 1 / 1.7777 into 0..1; the depth (view distance over the far plane) in two 8-bit parts, the finer one in alpha.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
uniform highp mat4 zorva_MatrixV;
uniform highp vec4 _ProjectionParams;
ZORVA_VARYING_OUT highp vec4 normalDepth;
void main()
{
    highp vec4 view = zorva_MatrixV * (zorva_ObjectToWorld * in_POSITION0);
    normalDepth.xyz = mat3(zorva_MatrixV) * (mat3(zorva_ObjectToWorld) * in_NORMAL0);
    normalDepth.w = -view.z * _ProjectionParams.w;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec4 normalDepth;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec3 normal = normalize(normalDepth.xyz);
    highp vec2 encoded = normal.xy / ((normal.z + 1.0) * 1.7777) * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(normalDepth.w, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    ZORVA_FRAG_COLOR = vec4(encoded, depth);
}
#endif
