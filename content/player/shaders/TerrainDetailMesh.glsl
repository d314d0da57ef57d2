// Detail meshes: lit by their own normals (the vertex-lit mode) or by the terrain's (the grass mode, whose
// vertices wave by their colour's alpha; the vertex-lit mode gets a waving amount of 0).
#ifdef VERTEX
void main()
{
    DetailVertex(DetailWave(in_POSITION0.xyz, in_COLOR0.a), in_POSITION0.xyz);
}
#endif
#ifdef FRAGMENT
void main()
{
    lowp vec4 color = ZORVA_SAMPLE_2D(_MainTex, uv);
    if (color.a < _Cutoff || tint.a <= 0.0)
        discard;
    ZORVA_FRAG_COLOR = vec4(color.rgb * tint.rgb, 1.0);
}
#endif
