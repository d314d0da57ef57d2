// A terrain patch's depth for shadow maps, biased as every caster is (ShadowCasterDepth.glsl): pushed back along
// the light by zorva_LightShadowBias.x and pulled in along the normal by zorva_LightShadowBias.z.
#ifdef VERTEX
uniform highp vec4 zorva_LightShadowBias;
void main()
{
    highp vec4 world;
    highp vec3 normal;
    highp vec2 uv;
    TerrainPatchVertex(world, normal, uv);
    highp float length2 = dot(normal, normal);
    if (length2 > 0.0)
        world.xyz -= normal * (inversesqrt(length2) * zorva_LightShadowBias.z);
    gl_Position = zorva_MatrixVP * world;
    gl_Position.z += zorva_LightShadowBias.x;
}
#endif
#ifdef FRAGMENT
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(0.0);
}
#endif
