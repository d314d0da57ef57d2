// Shared by the terrain detail shaders: positions are terrain-local, as are the camera values of the detail
// renderer. Objects wave by their weight, fade towards the detail distance and vanish beyond it; both stages'
// inputs and outputs are the same for every mode.
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _CameraRight;
uniform highp vec4 _CameraUp;
uniform highp float _maxDistanceSqr;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;

// The tips sway with the waving time; the amount is 0 for objects that never wave.
highp vec3 DetailWave(highp vec3 position, highp float weight)
{
    highp float phase = _WaveAndDistance.x * 20.0 + (position.x + position.z) * _WaveAndDistance.y;
    highp vec2 sway = vec2(sin(phase), cos(phase * 0.7)) * _WaveAndDistance.z * 0.02 * weight;
    return position + vec3(sway.x, 0.0, sway.y);
}

// 1 near the camera, 0 at the detail distance; negative beyond it.
highp float DetailFade(highp vec3 position)
{
    highp vec3 away = position - _CameraPosition.xyz;
    highp float squared = dot(away, away);
    return squared > _maxDistanceSqr ? -1.0 : clamp(2.0 * (1.0 - squared * _CameraPosition.w), 0.0, 1.0);
}

highp vec4 DetailClipPosition(highp vec3 position, highp float fade)
{
    // Beyond the distance the vertex collapses, so that its triangle draws nothing.
    if (fade < 0.0)
        return vec4(0.0, 0.0, 2.0, 1.0);
    return zorva_MatrixVP * (zorva_ObjectToWorld * vec4(position, 1.0));
}

highp float DetailLight(highp vec3 normal)
{
    highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz + vec3(0.0, 1e-4, 0.0));
    return 0.5 + 0.5 * max(0.0, dot(normalize(normal), toLight));
}

#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec3 in_NORMAL0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VARYING_OUT highp vec2 uv;
ZORVA_VARYING_OUT lowp vec4 tint;

// The outputs of a vertex drawn at `position`, faded by where its object stands.
void DetailVertex(highp vec3 position, highp vec3 faded)
{
    highp float fade = DetailFade(faded);
    uv = in_TEXCOORD0;
    tint = vec4(in_COLOR0.rgb * DetailLight(in_NORMAL0), fade);
    gl_Position = DetailClipPosition(position, fade);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp float _Cutoff;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_VARYING_IN lowp vec4 tint;
ZORVA_FRAGMENT_OUTPUT
#endif
