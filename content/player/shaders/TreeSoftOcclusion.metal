// Terrain mesh trees (see TreeSoftOcclusion.glsl): the mesh scaled by its instance, bent by the wind and squashed
// towards the plane through the tree that faces the camera as it fades into its billboard; its colour is the
// material's _Color times the instance's colour. TREE_RENDERTEX draws the plain mesh in _Color for the imposter
// atlas; with ALPHA_CUTOUT the texture's alpha below _Cutoff is cut away (leaves).
struct TreeVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
};
struct TreeVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct TreeVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4x4 _TerrainEngineBendTree;
    float4 _TreeInstanceScale;
    float4 _SquashPlaneNormal;
    float _SquashAmount;
};
struct TreeFragmentValues
{
    float4 _Color;
    float4 _TreeInstanceColor;
    float _Cutoff;
};
vertex TreeVertexOut vertexMain(TreeVertexIn in [[stage_in]], constant TreeVertexValues& v [[buffer(0)]])
{
    float4 position = in.position;
#ifndef TREE_RENDERTEX
    position.xyz *= v._TreeInstanceScale.xyz;
    position.xyz = (v._TerrainEngineBendTree * float4(position.xyz, 0.0)).xyz;
    float side = dot(v._SquashPlaneNormal.xyz, position.xyz) + v._SquashPlaneNormal.w;
    float3 squashed = position.xyz - v._SquashPlaneNormal.xyz * side;
    position.xyz = mix(squashed, position.xyz, v._SquashAmount);
#endif
    TreeVertexOut out;
    out.uv = in.texcoord0;
    out.position = v.zorva_MatrixVP * (v.zorva_ObjectToWorld * float4(position.xyz, 1.0));
    return out;
}
fragment float4 fragmentMain(TreeVertexOut in [[stage_in]], constant TreeFragmentValues& values [[buffer(0)]]
#ifdef ALPHA_CUTOUT
                             , texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]]
#endif
)
{
    float4 color = values._Color;
#ifdef ALPHA_CUTOUT
    float4 texel = _MainTex.sample(sampler_MainTex, in.uv);
    if (texel.a < values._Cutoff)
        discard_fragment();
    color *= texel;
#endif
#ifndef TREE_RENDERTEX
    color.rgb *= values._TreeInstanceColor.rgb;
#endif
    return float4(color.rgb, 1.0);
}
