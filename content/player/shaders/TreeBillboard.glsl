// Far terrain trees: each quad of a billboard mesh stands at its tree's position and spreads across the view
// along the imposter camera's right and up axes by its second texture coordinates; its picture is the tree's
// cell of the imposter atlas (first coordinates: u across the cell, the sign of the second picks the bottom or
// the top row), tinted by the tree's colour. Trees beyond the tree distance collapse to nothing, and the
// atlas's clear background is cut away.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT lowp vec4 in_COLOR0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD1;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
ZORVA_VARYING_OUT highp vec2 uv;
ZORVA_VARYING_OUT lowp vec4 tint;
void main()
{
    highp vec3 position = in_POSITION0.xyz;
    highp vec2 away = position.xz - _TreeBillboardCameraPos.xz;
    highp float inRange = dot(away, away) > _TreeBillboardDistances.x ? 0.0 : 1.0;
    position += (_TreeBillboardCameraRight.xyz * in_TEXCOORD1.x + _TreeBillboardCameraUp.xyz * in_TEXCOORD1.y) *
                inRange;
    uv = vec2(in_TEXCOORD0.x, in_TEXCOORD0.y > 0.0 ? 1.0 : 0.0);
    tint = in_COLOR0;
    gl_Position = zorva_MatrixVP * vec4(position, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_VARYING_IN lowp vec4 tint;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 color = ZORVA_SAMPLE_2D(_MainTex, uv);
    if (color.a < 0.5)
        discard;
    ZORVA_FRAG_COLOR = vec4(color.rgb * tint.rgb, 1.0);
}
#endif
