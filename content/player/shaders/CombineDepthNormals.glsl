// One pixel of the depth-normals texture from the G-buffer's normal target and the camera's depth texture.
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 zorva_WorldToCamera;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec3 world = ZORVA_SAMPLE_2D(_CameraGBufferTexture2, uv).rgb * 2.0 - 1.0;
    // Into the view space the depth-normals shader encodes in, whose z points backwards.
    highp vec3 normal = normalize(mat3(zorva_WorldToCamera) * world) * vec3(1.0, 1.0, -1.0);
    highp float linear = 1.0 / (_ZBufferParams.x * ZORVA_SAMPLE_2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
    highp vec2 encoded = normal.xy / ((normal.z + 1.0) * 1.7777) * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(linear, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    ZORVA_FRAG_COLOR = vec4(encoded, depth);
}
#endif
