// Grass quads facing the camera: every vertex of a quad stands at its object's root and spreads along the
// camera's right and up axes by its corner offset; the top edge waves.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_TANGENT0;
void main()
{
    highp vec3 position = in_POSITION0.xyz + _CameraRight.xyz * in_TANGENT0.x + _CameraUp.xyz * in_TANGENT0.y;
    DetailVertex(DetailWave(position, in_TANGENT0.y > 0.0 ? 1.0 : 0.0), in_POSITION0.xyz);
}
#endif
#ifdef FRAGMENT
void main()
{
    lowp vec4 color = ZORVA_SAMPLE_2D(_MainTex, uv);
    if (color.a * tint.a < _Cutoff)
        discard;
    ZORVA_FRAG_COLOR = vec4(color.rgb * tint.rgb, 1.0);
}
#endif
