// Terrain mesh trees: the mesh scaled by its instance (_TreeInstanceScale), bent by the wind
// (_TerrainEngineBendTree) and squashed towards the plane through the tree that faces the camera
// (_SquashPlaneNormal, by 1 - _SquashAmount) as it fades into its billboard; its colour is the material's
// _Color times the instance's colour. The render-texture variant (TREE_RENDERTEX) draws the plain mesh in
// _Color for the imposter atlas. With ALPHA_CUTOUT the texture's alpha below _Cutoff is cut away (leaves).
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
#ifndef TREE_RENDERTEX
uniform highp vec4 _TreeInstanceScale;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
#endif
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    highp vec4 position = in_POSITION0;
#ifndef TREE_RENDERTEX
    position.xyz *= _TreeInstanceScale.xyz;
    position.xyz = (_TerrainEngineBendTree * vec4(position.xyz, 0.0)).xyz;
    highp float side = dot(_SquashPlaneNormal.xyz, position.xyz) + _SquashPlaneNormal.w;
    highp vec3 squashed = position.xyz - _SquashPlaneNormal.xyz * side;
    position.xyz = mix(squashed, position.xyz, _SquashAmount);
#endif
    uv = in_TEXCOORD0;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * vec4(position.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
#ifndef TREE_RENDERTEX
uniform lowp vec4 _TreeInstanceColor;
#endif
#ifdef ALPHA_CUTOUT
uniform lowp sampler2D _MainTex;
uniform lowp float _Cutoff;
#endif
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 color = _Color;
#ifdef ALPHA_CUTOUT
    lowp vec4 texel = ZORVA_SAMPLE_2D(_MainTex, uv);
    if (texel.a < _Cutoff)
        discard;
    color *= texel;
#endif
#ifndef TREE_RENDERTEX
    color.rgb *= _TreeInstanceColor.rgb;
#endif
    ZORVA_FRAG_COLOR = vec4(color.rgb, 1.0);
}
#endif
