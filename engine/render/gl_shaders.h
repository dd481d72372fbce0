/*
 * Supplies the GLSL text for three programs: surfaces, the sky and the shadow depth pass. The
 * shadow pair writes depth from the light's view, and the surface pair then reads that depth, so
 * with SHADOW_TAPS above 0 the shadow map has to be drawn before the surfaces. Surface colour is
 * lit in linear space, tone-mapped, turned to display values and fogged last, while the sky writes
 * its colours straight out. Each vertex and fragment pair is joined by its out and in names, which
 * must change together. Variant defines must precede the body, or the #ifndef defaults and the
 * slower branches are taken.
 */
#pragma once
// GLSL sources of the GL device, without their #version line (the device prepends
// the desktop or GLES one). Internal to engine/render.

namespace engine::render_detail::shaders {

// Lit/unlit surfaces: instanced meshes and dynamic geometry share this program. For
// dynamic geometry the instance attributes are left disabled and read their generic
// values (identity matrix, batch colour).
inline constexpr const char* kSurfaceVS = R"GLSL(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;

uniform mat4 uViewProj;
uniform mat4 uLightViewProj[2];  // per shadow cascade
uniform vec4 uTexST;
uniform vec2 uNormalOffset;      // per shadow cascade

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vEmission;
out vec4 vShadowPos0;
out vec4 vShadowPos1;

void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vec4 wp = M * vec4(aPos, 1.0);
  mat3 m3 = mat3(M);
  // Cofactor matrix: the inverse transpose up to a scale, so non-uniform scale keeps
  // normals perpendicular without an inverse per vertex.
  mat3 cof = mat3(cross(m3[1], m3[2]), cross(m3[2], m3[0]), cross(m3[0], m3[1]));
  float det = dot(m3[0], cross(m3[1], m3[2]));
  vec3 n = cof * aNormal * (det < 0.0 ? -1.0 : 1.0);
  float len = length(n);
  n = len > 1e-8 ? n / len : vec3(0.0, 1.0, 0.0);
  vWorldPos = wp.xyz;
  vNormal = n;
  vUV = aUV * uTexST.xy + uTexST.zw;
  vColor = aColor * iColor;
  vEmission = iEmission;
  vShadowPos0 = uLightViewProj[0] * vec4(wp.xyz + n * uNormalOffset.x, 1.0);
  vShadowPos1 = uLightViewProj[1] * vec4(wp.xyz + n * uNormalOffset.y, 1.0);
  gl_Position = uViewProj * wp;
}
)GLSL";

// Compiled in variants chosen per draw by defines, because a software rasteriser runs
// both sides of every branch: UNLIT, ALPHA_TEST, SHADOW_TAPS (0, 1, 4 or 9),
// POINT_LIGHTS (0 or 1), NORMAL_MAP (a material with one, never with FAST_SHADING).
inline constexpr const char* kSurfaceFS = R"GLSL(
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 0
#endif
#ifndef POINT_LIGHTS
#define POINT_LIGHTS 0
#endif
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vEmission;
in vec4 vShadowPos0;
in vec4 vShadowPos1;

uniform sampler2D uTex;
uniform sampler2D uNormalMap;
uniform float uRoughness;
uniform highp sampler2DShadow uShadowMap;
uniform float uCutoff;
uniform float uAdditive;
uniform float uFlipBack;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform float uFogOn;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // density, start, end
uniform int uPointCount;
uniform vec4 uPointPos[4];    // xyz, range
uniform vec3 uPointColor[4];
uniform vec4 uShadow;         // cascade split distance, cascade count, strength, distance
uniform vec4 uShadowTexel;    // 1/atlas width, 1/atlas height, depth bias
uniform float uExposure;

out vec4 fragColor;

// FAST_SHADING (the Low preset) takes gamma as 2 rather than 2.2: a square and a square
// root in place of two pow() per pixel, which a software rasteriser pays for in full.
#ifdef FAST_SHADING
vec3 toLinear(vec3 c) { vec3 m = max(c, vec3(0.0)); return m * m; }
vec3 toDisplay(vec3 c) { return sqrt(c); }
#else
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toDisplay(vec3 c) { return pow(c, vec3(1.0 / 2.2)); }
#endif

// Filmic curve (a fit of the ACES one): soft highlights instead of clipped white.
vec3 tonemap(vec3 x) {
  x *= uExposure;
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

#if SHADOW_TAPS > 0
float shadowTerm(float dist) {
  // The cascades sit side by side in one texture: pick by distance, then move the
  // lookup into that cascade's half.
  bool nearCascade = dist < uShadow.x;
  vec4 sp = nearCascade ? vShadowPos0 : vShadowPos1;
  vec3 p = sp.xyz / sp.w * 0.5 + 0.5;
  float inside = step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0) * step(p.z, 1.0);
  p.x = (p.x + (nearCascade ? 0.0 : 1.0)) / uShadow.y;
  float ref = p.z - uShadowTexel.z;
  vec2 t = uShadowTexel.xy;
#if SHADOW_TAPS == 1
  float s = texture(uShadowMap, vec3(p.xy, ref));
#elif SHADOW_TAPS == 4
  float s = 0.0;
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.75, -0.75) * t, ref));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.75, -0.75) * t, ref));
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.75, 0.75) * t, ref));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.75, 0.75) * t, ref));
  s *= 0.25;
#else
  // 3 x 3 filtered taps a texel and a quarter apart: a wide, smooth penumbra.
  float s = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) s += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * 1.25 * t, ref));
  s *= 1.0 / 9.0;
#endif
  // Outside the map, beyond the shadow distance (fading in before it), or on a
  // renderer that does not receive shadows: lit.
  float fade = 1.0 - smoothstep(uShadow.w * 0.8, uShadow.w, dist);
  return 1.0 - (1.0 - s) * uShadow.z * inside * fade * vEmission.w;
}
#endif

#if defined(NORMAL_MAP) && !defined(UNLIT)
// The tangent frame from the screen-space change of position and texture coordinate
// across the pixel: no tangents to store per vertex, and right on mirrored or rotated
// coordinates alike.
vec3 mappedNormal(vec3 n) {
  vec3 dp1 = dFdx(vWorldPos), dp2 = dFdy(vWorldPos);
  vec2 duv1 = dFdx(vUV), duv2 = dFdy(vUV);
  vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
  vec3 T = dp2perp * duv1.x + dp1perp * duv2.x;
  vec3 B = dp2perp * duv1.y + dp1perp * duv2.y;
  float m = max(dot(T, T), dot(B, B));
  // Coordinates that do not change across the pixel (a degenerate face): the
  // surface's own normal.
  if (m < 1e-24) return n;
  float s = dot(n, cross(dp1, dp2)) < 0.0 ? -inversesqrt(m) : inversesqrt(m);
  vec3 t = texture(uNormalMap, vUV).xyz * 2.0 - 1.0;
  vec3 r = T * (s * t.x) + B * (s * t.y) + n * t.z;
  float len = length(r);
  return len > 1e-6 ? r / len : n;
}
#endif

void main() {
  vec4 base = vColor * texture(uTex, vUV);
#ifdef ALPHA_TEST
  // Only in the cut-out variant: a shader that can discard loses early depth testing.
  if (base.a < uCutoff) discard;
#endif
  float dist = length(vWorldPos - uCamPos);
#ifdef UNLIT
  vec3 color = base.rgb;
#else
  vec3 albedo = toLinear(base.rgb);
  vec3 n = normalize(vNormal);
  if (uFlipBack > 0.5 && !gl_FrontFacing) n = -n;
#if defined(NORMAL_MAP)
  n = mappedNormal(n);
#endif
  float ndl = max(dot(n, uSunDir), 0.0);
#if SHADOW_TAPS > 0
  ndl *= shadowTerm(dist);
#endif
  vec3 light = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5) + uSunColor * ndl;
#ifndef FAST_SHADING
  // A sun highlight whose size and strength follow the material's roughness
  // (normalised Blinn-Phong with a dielectric's Fresnel); none on a fully rough one.
  vec3 highlight = vec3(0.0);
  float gloss = 1.0 - uRoughness;
  if (gloss > 0.0 && ndl > 0.0) {
    vec3 V = normalize(uCamPos - vWorldPos);
    vec3 H = normalize(V + uSunDir);
    float e = exp2(gloss * 10.0 + 1.0);
    float fres = 0.04 + 0.96 * pow(1.0 - max(dot(V, H), 0.0), 5.0);
    highlight = uSunColor * (fres * (e + 8.0) / 8.0 * pow(max(dot(n, H), 0.0), e) * ndl * gloss);
  }
#endif
#if POINT_LIGHTS
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 L = uPointPos[i].xyz - vWorldPos;
    float d2 = dot(L, L);
    float r = uPointPos[i].w;
    float att = clamp(1.0 - d2 / (r * r), 0.0, 1.0);
    att *= att;
    light += uPointColor[i] * max(dot(n, L * inversesqrt(max(d2, 1e-6))), 0.0) * att;
  }
#endif
  vec3 lin = albedo * light + toLinear(vEmission.rgb);
#ifndef FAST_SHADING
  lin += highlight;
#endif
  vec3 color = toDisplay(tonemap(lin));
#endif
  if (uFogOn > 0.5) {
    float f;
    if (uFogMode == 0) f = clamp((dist - uFogParams.y) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    else if (uFogMode == 1) f = 1.0 - exp(-uFogParams.x * dist);
    else f = 1.0 - exp(-(uFogParams.x * dist) * (uFogParams.x * dist));
    color = uAdditive > 0.5 ? color * (1.0 - f) : mix(color, uFogColor, f);
  }
  fragColor = vec4(color, base.a);
}
)GLSL";

// Sky gradient with a soft sun halo. Drawn after the opaque geometry at the far
// plane, so only pixels nothing covered pay for it. The view direction is linear in
// screen position for a pinhole camera, so it is worked out per vertex.
inline constexpr const char* kSkyVS = R"GLSL(
uniform mat3 uSkyBasis;  // screen (x, y, 1) in NDC -> world direction, unnormalised
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vDir = uSkyBasis * vec3(p, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)GLSL";

// The four noise weights add up to 1, so n stays within 0 to 1: uCloudCover 0.6 puts the edge at
// 0.4, with clouds starting there and solid from 0.7. The 0.15 keeps the divisor positive, as
// clouds() is called only for y above 0. uSunDir must be unit length, since the disc lies between
// cosines 0.9994 and 0.9997, about 2.0 and 1.4 degrees from the sun. Full cover leaves a fifth of
// the disc and tight halo but all of the broad glow. The else after the #endif pairs with
// whichever if was compiled, so no statement may come between them.
inline constexpr const char* kSkyFS = R"GLSL(
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunTint;
uniform float uGlow;
uniform float uCloudCover;
uniform vec3 uCloudColor;
out vec4 fragColor;

#ifndef FAST_SHADING
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float vnoise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = hash(i), b = hash(i + vec2(1.0, 0.0)), c = hash(i + vec2(0.0, 1.0)), d = hash(i + vec2(1.0, 1.0));
  return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}
// Cloud density on a flat layer over the world, seen along dir; thinning to nothing
// towards the horizon, where the layer's far part would crowd into noise.
float clouds(vec3 dir) {
  vec2 p = dir.xz / (dir.y + 0.15) * 1.3;
  float n = vnoise(p) * 0.5333 + vnoise(p * 2.03 + vec2(5.2, 1.3)) * 0.2667 + vnoise(p * 4.01 + vec2(2.7, 8.1)) * 0.1333 +
            vnoise(p * 8.05 + vec2(9.1, 3.7)) * 0.0667;
  float edge = 1.0 - uCloudCover;
  return smoothstep(edge, edge + 0.3, n) * smoothstep(0.02, 0.25, dir.y);
}
#endif

void main() {
  vec3 dir = normalize(vDir);
  float y = dir.y;
  vec3 col;
#ifdef FAST_SHADING
  if (y >= 0.0) col = mix(uHorizon, uZenith, sqrt(y));
#else
  if (y >= 0.0) col = mix(uHorizon, uZenith, pow(y, 0.55));
#endif
  // Below the horizon the ground colour comes in slowly: the far edge of a finite
  // floor sits just under the horizon and must not show a band.
  else col = mix(uHorizon, uGround, smoothstep(0.0, 0.35, -y));
  float sd = max(dot(dir, uSunDir), 0.0);
  float cover = 0.0;
#ifndef FAST_SHADING
  if (uCloudCover > 0.0 && y > 0.0) {
    cover = clouds(dir);
    // Lit from the sun's side, greyer underneath where they are thick.
    vec3 cloud = uCloudColor * mix(0.84, 1.0, sd * sd) * mix(1.0, 0.92, cover);
    col = mix(col, cloud, cover * 0.9);
  }
#endif
#ifdef FAST_SHADING
  // The sun's disc only, no halo.
  col += uSunTint * uGlow * smoothstep(0.9994, 0.9997, sd) * 0.8;
#else
  if (uGlow > 0.0 && sd > 0.5) {
    float s2 = sd * sd, s4 = s2 * s2;
    col += uSunTint * uGlow * (s4 * s2 * 0.12 + (pow(sd, 90.0) * 0.35 + smoothstep(0.9994, 0.9997, sd) * 0.8) * (1.0 - cover * 0.8));
  }
#endif
  // Dither so the gradient does not band in 8 bits.
  float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  col += (n - 0.5) / 255.0;
  fragColor = vec4(col, 1.0);
}
)GLSL";

// Attribute locations 0 and 4 to 7 match kSurfaceVS, so a vertex setup made for surfaces feeds
// this program too; renumber both or neither. It takes one matrix where kSurfaceVS takes two, so
// each cascade needs its own draw with the same matrix the surface pass uses for it. The output
// spans the full -1 to 1, so the viewport must place the cascade: with two cascades, kSurfaceFS
// looks up x 0.5 of the second at (0.5 + 1) / 2 = 0.75, in the right half. The normal offset is
// applied only at lookup, so depth here is that of the true surface.
inline constexpr const char* kShadowVS = R"GLSL(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)GLSL";

// What kSurfaceFS reads is the depth written by the fixed pipeline, so the white output carries no
// information. With no discard and no write to gl_FragDepth, the depth test can still run before
// this shader. No bias is added here; the lookup subtracts it instead, so a surface stored at
// 0.500 with a bias of 0.002 is compared as 0.498 and does not shadow itself. Since 1 means lit
// there, the texture's compare mode must pass when the reference is nearer than the stored depth.
// There are no inputs, so kShadowVS has only gl_Position to supply.
inline constexpr const char* kShadowFS = R"GLSL(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)GLSL";

}  // namespace engine::render_detail::shaders
