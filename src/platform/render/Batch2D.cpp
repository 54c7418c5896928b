// Batch2D: batched 2D quads with signed-distance shapes, for the UI.
//
// Sections:
//   shaders                         vertex shader, shape functions, fragment shader
//   set-up                          IsSimple, ~Batch2D, Init
//   drawing                         Begin, Quad, Rect, Flush

#include "platform/render/Batch2D.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/GlApi.h"

namespace eng::render {

namespace {

// Shared by both fragment shaders, so its outputs must keep the names and types they declare. aPos
// is in pixels and uProjection takes it to clip space. vUv runs from 0 to 1 over the quad and
// drives the shape and fill maths, while vTex is only for sampling, so a flipped or cropped
// texture does not disturb the shape. vParams carries shape, fill method, fill amount and flags.
// It and vSize are flat because they are the same on all six vertices of a quad and must not be
// interpolated.
constexpr const char* kVertex = R"(#version 330 core
in vec2 aPos;
in vec2 aUv;
in vec2 aTex;
in vec4 aColor;
in vec4 aParams;
in vec2 aSize;
uniform mat4 uProjection;
out vec2 vUv;
out vec2 vTex;
out vec4 vColor;
flat out vec4 vParams;
flat out vec2 vSize;
void main() {
    vUv = aUv;
    vTex = aTex;
    vColor = aColor;
    vParams = aParams;
    vSize = aSize;
    gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

// Shapes are signed distances in pixels (negative inside), so edges are anti-aliased
// over one pixel at any size. Each shape's own colours are multiplied by vColor.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec2 vTex;
in vec4 vColor;
flat in vec4 vParams;
flat in vec2 vSize;
uniform sampler2D uTexture;
out vec4 fragColor;
const float PI = 3.14159265;

float sdRoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sdStar5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float sdTriangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}
float sdSegment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}
// Counter-clockwise angle from direction o to d, in [0, 2 pi).
float angleFrom(vec2 o, vec2 d) {
    float a = atan(o.x * d.y - o.y * d.x, dot(o, d));
    return a < 0.0 ? a + 2.0 * PI : a;
}
// A speaker facing right, left of the centre (sound icons).
float sdSpeaker(vec2 p, float R) {
    float body = sdRoundBox(p - vec2(-0.45, 0.0) * R, vec2(0.14, 0.20) * R, 0.03 * R);
    float cone = sdTriangle(p, vec2(-0.40, 0.0) * R, vec2(0.02, 0.52) * R, vec2(0.02, -0.52) * R);
    return min(body, max(cone, -0.40 * R - p.x));
}
// A note: a tilted head and a stem with a flag.
float sdNote(vec2 p, float R) {
    vec2 q = p - vec2(-0.18, -0.45) * R;
    float head = (length(q / vec2(1.0, 0.72)) - 0.24 * R) * 0.8;
    float w = max(1.0, 0.06 * R);
    float stem = sdSegment(p, vec2(0.04, -0.45) * R, vec2(0.04, 0.62) * R) - w;
    float flag = sdSegment(p, vec2(0.04, 0.62) * R, vec2(0.40, 0.28) * R) - w;
    return min(head, min(stem, flag));
}
float sdPhone(vec2 p, float R) {
    float w = max(1.0, 0.07 * R);
    float frame = abs(sdRoundBox(p, vec2(0.28, 0.52) * R, 0.08 * R)) - w;
    float button = length(p - vec2(0.0, -0.40) * R) - 0.06 * R;
    return min(frame, button);
}
float sdSlash(vec2 p, float R) { return sdSegment(p, vec2(-0.72, -0.72) * R, vec2(0.72, 0.72) * R) - max(1.5, 0.08 * R); }
vec2 rot(vec2 v, float a) { return vec2(cos(a) * v.x - sin(a) * v.y, sin(a) * v.x + cos(a) * v.y); }
float cover(float d) { return clamp(0.5 - d, 0.0, 1.0); }
// Paints `c` over `base` where the distance d is inside.
vec4 over(vec4 base, vec3 c, float d) { return vec4(mix(base.rgb, c, cover(d)), max(base.a, cover(d))); }

bool filledOut(int method, float amount, int flags) {
    int origin = flags & 3;
    bool clockwise = (flags & 4) != 0;
    vec2 uv = vUv;
    if (method == 1) return origin == 1 ? uv.x < 1.0 - amount : uv.x > amount;
    if (method == 2) return origin == 1 ? uv.y < 1.0 - amount : uv.y > amount;
    if (method >= 3) {
        vec2 pivot;
        vec2 start;
        float extent;
        if (method == 5) {
            pivot = vec2(0.5);
            vec2 dirs[4] = vec2[4](vec2(0, -1), vec2(1, 0), vec2(0, 1), vec2(-1, 0));
            start = dirs[origin];
            extent = 2.0 * PI;
        } else if (method == 4) {
            // Origins bottom, left, top, right: the pivot is that edge's middle.
            vec2 pivots[4] = vec2[4](vec2(0.5, 0), vec2(0, 0.5), vec2(0.5, 1), vec2(1, 0.5));
            vec2 inward[4] = vec2[4](vec2(0, 1), vec2(1, 0), vec2(0, -1), vec2(-1, 0));
            pivot = pivots[origin];
            start = rot(inward[origin], clockwise ? PI / 2.0 : -PI / 2.0);
            extent = PI;
        } else {
            // Origins bottom-left, top-left, top-right, bottom-right: the pivot is that corner.
            vec2 pivots[4] = vec2[4](vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 0));
            pivot = pivots[origin];
            vec2 diag = normalize(vec2(0.5) - pivot);
            start = rot(diag, clockwise ? PI / 4.0 : -PI / 4.0);
            extent = PI / 2.0;
        }
        vec2 d = (uv - pivot) * vSize;
        if (dot(d, d) < 1e-6) return amount <= 0.0;
        float a = clockwise ? angleFrom(d, start) : angleFrom(start, d);
        if (method == 5 && a > 2.0 * PI - 1e-4) a = 0.0;
        return a > amount * extent;
    }
    return false;
}

void main() {
    int shape = int(vParams.x + 0.5);
    int method = int(vParams.y + 0.5);
    int flags = int(vParams.w + 0.5);
    if (method != 0 && filledOut(method, vParams.z, flags)) discard;

    vec2 p = (vUv - 0.5) * vSize;
    float R = 0.5 * min(vSize.x, vSize.y);
    vec4 c = vec4(0.0);
    if (shape == 0) {
        c = vec4(1.0);
    } else if (shape == 1) {
        c = texture(uTexture, vTex);
    } else if (shape == 2) {
        float r = min(0.25 * min(vSize.x, vSize.y), 24.0);
        c = vec4(1.0, 1.0, 1.0, cover(sdRoundBox(p, 0.5 * vSize, r)));
    } else if (shape == 3) {
        c = vec4(1.0, 1.0, 1.0, cover(length(p) - R));
    } else if (shape == 4) {
        float w = max(2.0, 0.16 * R);
        c = vec4(1.0, 1.0, 1.0, cover(abs(length(p) - (R - 0.5 * w)) - 0.5 * w));
    } else if (shape == 5) {
        float d = sdStar5(p, R, 0.45);
        c = over(vec4(0.0), vec3(0.85, 0.55, 0.05), d);
        c = over(c, vec3(1.0, 0.86, 0.25), d + max(1.5, 0.08 * R));
    } else if (shape == 6) {
        float d = length(p);
        c = over(vec4(0.0), vec3(0.80, 0.52, 0.08), d - R);
        c = over(c, vec3(1.0, 0.80, 0.22), d - 0.84 * R);
        c = over(c, vec3(0.86, 0.60, 0.12), abs(d - 0.62 * R) - max(1.0, 0.05 * R));
        c = over(c, vec3(0.93, 0.68, 0.15), sdStar5(p, 0.42 * R, 0.5));
        c.rgb += vec3(0.18) * cover(length(p - vec2(-0.35, 0.35) * R) - 0.16 * R) * c.a;
    } else if (shape == 7) {
        vec2 b = vec2(0.5 * vSize.x, min(0.5 * vSize.y, 0.3 * vSize.x));
        float d = sdRoundBox(p, b, 0.1 * b.y);
        c = over(vec4(0.0), vec3(0.18, 0.52, 0.24), d);
        c = over(c, vec3(0.36, 0.74, 0.38), d + max(2.0, 0.10 * b.y));
        c = over(c, vec3(0.24, 0.60, 0.30), abs(sdRoundBox(p, b * vec2(0.82, 0.72), 0.05 * b.y)) - 1.0);
        c = over(c, vec3(0.55, 0.86, 0.55), length(p / vec2(0.42, 0.62)) - b.y);
        c = over(c, vec3(0.24, 0.60, 0.30), length(p - vec2(-0.68 * b.x, 0)) - 0.14 * b.y);
        c = over(c, vec3(0.24, 0.60, 0.30), length(p - vec2(0.68 * b.x, 0)) - 0.14 * b.y);
    } else if (shape == 8) {
        // Five slots of 72 degrees; slot k is centred at 72k degrees clockwise from the top.
        float d = length(p);
        float a = angleFrom(p, vec2(0, 1));  // clockwise from the top
        const float slotAngle = 2.0 * PI / 5.0;
        int slot = int(floor((a + 0.5 * slotAngle) / slotAngle)) % 5;
        vec3 palette[5] = vec3[5](vec3(0.95, 0.32, 0.32), vec3(1.0, 0.80, 0.25), vec3(0.38, 0.76, 0.40),
                                  vec3(0.30, 0.56, 0.95), vec3(0.70, 0.42, 0.90));
        c = over(vec4(0.0), vec3(0.42, 0.24, 0.14), d - R);
        c = over(c, palette[slot], d - 0.90 * R);
        // Distance to the nearest divider between slots.
        float edge = (0.5 * slotAngle - abs(mod(a + 0.5 * slotAngle, slotAngle) - 0.5 * slotAngle)) * d;
        if (d < 0.90 * R) c = over(c, vec3(1.0), edge - max(1.0, 0.015 * R));
        for (int k = 0; k < 10; ++k) {  // studs on the rim
            vec2 stud = rot(vec2(0.0, 0.95 * R), -float(k) * PI / 5.0);
            c = over(c, vec3(1.0, 0.92, 0.60), length(p - stud) - max(1.0, 0.025 * R));
        }
        c = over(c, vec3(0.95, 0.95, 0.95), d - 0.14 * R);
        c = over(c, vec3(0.55, 0.35, 0.20), d - 0.08 * R);
    } else if (shape == 9) {
        vec2 h = 0.5 * vSize;
        c = vec4(1.0, 1.0, 1.0, cover(sdTriangle(p, vec2(-h.x, -h.y), vec2(h.x, -h.y), vec2(0.0, h.y))));
    } else if (shape == 10) {
        float r = length(p) / R;
        c = vec4(1.0, 1.0, 1.0, clamp(1.0 - r * r, 0.0, 1.0));
    } else if (shape == 11) {
        vec2 s = vSize;
        float box = sdRoundBox(p - vec2(0, -0.15 * s.y), vec2(0.40 * s.x, 0.33 * s.y), 2.0);
        float lid = sdRoundBox(p - vec2(0, 0.22 * s.y), vec2(0.46 * s.x, 0.09 * s.y), 2.0);
        float body = min(box, lid);
        c = over(vec4(0.0), vec3(0.90, 0.25, 0.30), body);
        float ribbon = max(abs(p.x) - 0.07 * s.x, body);
        c = over(c, vec3(1.0, 0.85, 0.30), ribbon);
        float bowL = length((p - vec2(-0.12 * s.x, 0.38 * s.y)) / vec2(1.0, 0.6)) - 0.10 * s.x;
        float bowR = length((p - vec2(0.12 * s.x, 0.38 * s.y)) / vec2(1.0, 0.6)) - 0.10 * s.x;
        c = over(c, vec3(1.0, 0.85, 0.30), min(bowL, bowR));
    } else if (shape == 12) {
        float w = max(1.5, 0.12 * R);
        float d = min(sdSegment(p, vec2(-0.6, 0.0) * R, vec2(-0.15, -0.5) * R),
                      sdSegment(p, vec2(-0.15, -0.5) * R, vec2(0.65, 0.55) * R)) - w;
        c = vec4(1.0, 1.0, 1.0, cover(d));
    } else if (shape == 13) {
        float w = max(1.5, 0.12 * R);
        float d = min(sdSegment(p, vec2(-0.6, -0.6) * R, vec2(0.6, 0.6) * R),
                      sdSegment(p, vec2(-0.6, 0.6) * R, vec2(0.6, -0.6) * R)) - w;
        c = vec4(1.0, 1.0, 1.0, cover(d));
    } else if (shape == 14) {
        // One slot of the wheel: a 72-degree sector with its apex at the bottom middle.
        vec2 q = p + vec2(0.0, 0.5 * vSize.y);
        float r = length(q);
        float a = abs(atan(q.x, q.y));
        float d = max(r - vSize.y, (a - PI / 5.0) * r);
        c = vec4(1.0, 1.0, 1.0, cover(d));
    } else if (shape == 15) {
        float shaft = sdRoundBox(p - vec2(0.0, -0.30) * R, vec2(0.16, 0.48) * R, 0.04 * R);
        float head = sdTriangle(p, vec2(-0.62, 0.06) * R, vec2(0.62, 0.06) * R, vec2(0.0, 0.85) * R);
        c = vec4(1.0, 1.0, 1.0, cover(min(shaft, head)));
    } else if (shape == 16) {
        float body = sdRoundBox(p - vec2(0.0, -0.28) * R, vec2(0.50, 0.40) * R, 0.08 * R);
        vec2 q = p - vec2(0.0, 0.18) * R;
        float shackle = max(abs(length(q) - 0.30 * R) - 0.08 * R, -q.y);
        float legs = min(sdRoundBox(q - vec2(-0.30, -0.10) * R, vec2(0.08, 0.12) * R, 0.0),
                         sdRoundBox(q - vec2(0.30, -0.10) * R, vec2(0.08, 0.12) * R, 0.0));
        c = over(vec4(0.0), vec3(1.0), min(body, min(shackle, legs)));
        float keyhole = min(length(p - vec2(0.0, -0.22) * R) - 0.09 * R,
                            sdRoundBox(p - vec2(0.0, -0.38) * R, vec2(0.04, 0.12) * R, 0.0));
        c.a *= 1.0 - cover(keyhole);
    } else if (shape == 17 || shape == 18) {
        float d = sdSpeaker(p, R);
        if (shape == 17) {
            vec2 q = p - vec2(0.05, 0.0) * R;
            float ang = abs(atan(q.y, q.x));
            float w = max(1.0, 0.06 * R);
            for (int k = 1; k <= 2; ++k) {
                float arc = max(abs(length(q) - (0.22 + 0.22 * float(k)) * R) - w, (ang - 0.75) * length(q));
                d = min(d, arc);
            }
        } else {
            float w = max(1.0, 0.07 * R);
            vec2 q = p - vec2(0.45, 0.0) * R;
            d = min(d, min(sdSegment(q, vec2(-0.2, -0.2) * R, vec2(0.2, 0.2) * R),
                           sdSegment(q, vec2(-0.2, 0.2) * R, vec2(0.2, -0.2) * R)) - w);
        }
        c = vec4(1.0, 1.0, 1.0, cover(d));
    } else if (shape == 19 || shape == 20) {
        float d = sdNote(p, R);
        if (shape == 20) d = min(d, sdSlash(p, R));
        c = vec4(1.0, 1.0, 1.0, cover(d));
    } else if (shape == 21 || shape == 22) {
        float d = sdPhone(p, R);
        if (shape == 21) {
            float w = max(1.0, 0.05 * R);
            for (int side = -1; side <= 1; side += 2) {
                float sx = float(side);
                d = min(d, sdSegment(p, vec2(0.45 * sx, -0.22) * R, vec2(0.45 * sx, 0.22) * R) - w);
                d = min(d, sdSegment(p, vec2(0.62 * sx, -0.12) * R, vec2(0.62 * sx, 0.12) * R) - w);
            }
        } else {
            d = min(d, sdSlash(p, R));
        }
        c = vec4(1.0, 1.0, 1.0, cover(d));
    } else if (shape == 23) {
        float outer = min(length(p - vec2(0.0, -0.35) * R) - 0.55 * R,
                          sdTriangle(p, vec2(-0.52, -0.20) * R, vec2(0.52, -0.20) * R, vec2(0.05, 0.98) * R));
        vec2 q = p - vec2(0.0, -0.30) * R;
        float inner = min(length(q - vec2(0.0, -0.12) * R) - 0.30 * R,
                          sdTriangle(q, vec2(-0.28, -0.05) * R, vec2(0.28, -0.05) * R, vec2(-0.02, 0.62) * R));
        c = over(vec4(0.0), vec3(0.95, 0.35, 0.08), outer);
        c = over(c, vec3(1.0, 0.82, 0.25), inner);
    }
    fragColor = c * vColor;
    if (fragColor.a <= 0.0) discard;
}
)";

constexpr const char* kSimpleFragment = R"(#version 330 core
in vec2 vUv;
in vec2 vTex;
in vec4 vColor;
flat in vec4 vParams;
flat in vec2 vSize;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (vParams.x > 0.5 && vParams.x < 1.5) {
        c *= texture(uTexture, vTex);
    } else if (vParams.x > 1.5) {  // soft dot
        vec2 q = vUv * 2.0 - 1.0;
        c.a *= clamp(1.0 - dot(q, q), 0.0, 1.0);
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

// Picks the program for a quad. A shape added here also needs a branch in kSimpleFragment and a
// matching value in Quad's vertex data.
bool IsSimple(Shape shape, const FillParams& fill) {
    // Any fill rules out the simple program, because only kFragment has filledOut: a plain Rect is
    // simple, the same Rect with a fill is not.
    return fill.method == Fill::None && (shape == Shape::Rect || shape == Shape::Textured || shape == Shape::SoftDot);
}

}  // namespace

// Deleting GL objects needs the context they were created in to be current, so the batch must be
// destroyed before that context.
Batch2D::~Batch2D() {
    // Without loaded GL functions the pointer is null and calling it would crash.
    if (!gl.DeleteBuffers) return;
    // GL never generates the name 0, so zero marks an object that was not created.
    if (vbo_) gl.DeleteBuffers(1, &vbo_);
    if (vao_) gl.DeleteVertexArrays(1, &vao_);
    if (white_) gl.DeleteTextures(1, &white_);
}

// Builds both programs, then the vertex layout and the white texture. It needs a current GL
// context and must succeed before the first Flush that has quads to draw. It is meant to run once
// per batch, since a second call would replace the stored names without deleting the old objects.
bool Batch2D::Init(std::string* error) {
    for (auto [program, fragment] : {std::pair{&simple_, kSimpleFragment}, std::pair{&shapes_, kFragment}}) {
        // The names stand in the same order as the attribute indices 0 to 5 set below, so keep the
        // two lists in step. Both programs use one list because they draw from the same vertex
        // array. The first failure ends Init before any buffer or texture is made.
        if (!program->program.Build(kVertex, fragment, "aPos,aUv,aTex,aColor,aParams,aSize", error)) return false;
        // Uniform locations belong to one linked program, so each program keeps its own pair.
        program->uProjection = program->program.Uniform("uProjection");
        program->uTexture = program->program.Uniform("uTexture");
    }
    gl.GenVertexArrays(1, &vao_);
    gl.GenBuffers(1, &vbo_);
    // The vertex array must be bound before the attributes are described, since it is what records
    // them. The buffer must be bound as well: each VertexAttribPointer call stores whichever
    // buffer is bound at that moment.
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto attrib = [&](GLuint index, GLint count, size_t offset) {
        gl.EnableVertexAttribArray(index);
        // With a buffer bound, the last argument is a byte offset into it and not a real address,
        // hence the cast.
        gl.VertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    // Each attribute starts at the named member and reads the floats that follow it, 16 in all per
    // vertex. Reordering members of Vertex, or putting one in the middle of a group, breaks this
    // layout even though offsetof still compiles.
    attrib(0, 2, offsetof(Vertex, x));
    attrib(1, 2, offsetof(Vertex, u));
    attrib(2, 2, offsetof(Vertex, s));
    attrib(3, 4, offsetof(Vertex, r));
    // Shape, fill method, amount and flags travel together as floats. kFragment adds 0.5 before
    // converting the whole numbers back to int, so a tiny rounding error cannot drop one to the
    // value below.
    attrib(4, 4, offsetof(Vertex, shape));
    attrib(5, 2, offsetof(Vertex, w));
    // Unbinding keeps later attribute calls elsewhere from changing this layout.
    gl.BindVertexArray(0);
    // A 1x1 white texture keeps the sampler valid for untextured shapes.
    const uint8_t white[4] = {255, 255, 255, 255};
    gl.GenTextures(1, &white_);
    gl.BindTexture(GL_TEXTURE_2D, white_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps; nearest needs only the single level uploaded
    // here.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Starts a new run of quads for a target of this size in pixels. Quads still waiting from before
// are dropped, not drawn, so call Flush first if they matter. The depth and blend settings made
// here are not restored by Flush, and code that draws afterwards must set its own.
void Batch2D::Begin(int width, int height) {
    // A size of zero, as a minimised window may report, would make the projection divide by zero.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    vertices_.clear();
    boundTexture_ = white_;
    // With no current program, the first visible Quad always enters the switch branch and selects
    // one. The Flush it calls there returns at once because nothing is queued.
    current_ = nullptr;
    // Without a depth test the order of calls decides what is on top: later quads cover earlier
    // ones.
    gl.Disable(GL_DEPTH_TEST);
    // This also affects clearing: GL leaves the depth buffer untouched by a clear until the mask
    // is turned on again.
    gl.DepthMask(GL_FALSE);
    gl.Enable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up properly in the target. Half-transparent
    // over half-transparent gives 0.5 + 0.5 * 0.5 = 0.75, while the colour factors used for alpha
    // would give 0.25 + 0.25 = 0.5.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Queues one quad; nothing reaches the screen until Flush. The corners go bottom-left,
// bottom-right, top-right, top-left, with y upwards. They may be rotated, but should form a
// rectangle, since the size is taken from only two of the sides.
void Batch2D::Quad(const glm::vec2 corners[4], const glm::vec4& color, Shape shape, const FillParams& fill,
                   unsigned int texture, const glm::vec2& uvMin, const glm::vec2& uvMax) {
    // Invisible quads leave before the state check below, so they never split a batch.
    if (color.a <= 0.0f) return;
    if (fill.method != Fill::None && fill.amount <= 0.0f) return;
    // Texture 0 means none and becomes the white texture, so all untextured quads share one
    // texture and can be batched together.
    const unsigned int tex = texture ? texture : white_;
    const Program* program = IsSimple(shape, fill) ? &simple_ : &shapes_;
    // One draw call can use only one texture and one program, so a change of either sends the
    // queued quads first, which also keeps the drawing order. A rect, an icon with its own texture
    // and another rect cost three draw calls; both rects followed by the icon cost two.
    if (tex != boundTexture_ || program != current_) {
        // This must come before the two assignments, because Flush draws the queued quads with the
        // old texture and program.
        Flush();
        boundTexture_ = tex;
        current_ = program;
    }
    // Measuring the sides keeps the size right for rotated quads: a bottom edge from (0, 0) to
    // (30, 40) is 50 pixels wide. The shape shader needs real pixels for its one-pixel edges and
    // its corner radii.
    const float w = glm::length(corners[1] - corners[0]);
    const float h = glm::length(corners[3] - corners[0]);
    // The low two bits hold the origin and bit 2 the direction, as filledOut unpacks them. Origin
    // 3 clockwise gives 3 | 4 = 7. The mask keeps the origin within the shader's four-entry
    // tables.
    const float flags = static_cast<float>((fill.origin & 3) | (fill.clockwise ? 4 : 0));
    // Only the upper end needs a clamp, since a fill of zero or less has already returned.
    const float amount = std::min(1.0f, fill.amount);
    // Listed in the same order as the corners, so index i means the same corner in both.
    const glm::vec2 quadUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto vertex = [&](int i) {
        // Maps the quad's 0 to 1 range onto the requested part of the texture. With uvMin (0, 1)
        // and uvMax (1, 0), as Rect passes, the bottom-left corner samples (0, 1) and the
        // top-right (1, 0), which flips the image vertically.
        const glm::vec2 st = glm::mix(uvMin, uvMax, quadUv[i]);
        // The values must follow the member order of Vertex. Everything except position and the
        // two coordinate pairs is repeated on each vertex, so the flat inputs are right whichever
        // vertex GL takes them from.
        return Vertex{corners[i].x, corners[i].y, quadUv[i].x, quadUv[i].y, st.x, st.y, color.r, color.g, color.b,
                      color.a,
                      // The simple shader reads 0 solid, 1 textured, 2 soft dot.
                      program == &simple_ ? (shape == Shape::SoftDot ? 2.0f : static_cast<float>(shape))
                                          : static_cast<float>(shape),
                      static_cast<float>(fill.method), amount, flags, w, h};
    };
    // Two triangles that share the diagonal from corner 0 to corner 2. There is no index buffer,
    // so those two corners are stored twice and a quad takes six vertices.
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(vertex(i));
}

// An axis-aligned quad whose (x, y) is its lower-left corner, in pixels from the lower left of the
// target.
void Batch2D::Rect(float x, float y, float w, float h, const glm::vec4& color, Shape shape, const FillParams& fill,
                   unsigned int texture) {
    const glm::vec2 c[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    // Texture rows are stored top first (SDL surfaces), so a textured rect samples flipped.
    Quad(c, color, shape, fill, texture, {0, 1}, {1, 0});
}

// Draws the queued quads in one call and empties the queue. Quad calls it on a change of texture
// or program, but the last run has no such trigger, so the caller must flush after the final quad,
// and also before other GL drawing that should appear on top.
void Batch2D::Flush() {
    if (vertices_.empty() || !current_) return;
    current_->program.Use();
    // Puts pixel (0, 0) at the lower left: with a width of 800, x = 400 lands at 0 in clip space,
    // the middle.
    const glm::mat4 projection = glm::ortho(0.0f, static_cast<float>(width_), 0.0f, static_cast<float>(height_));
    gl.UniformMatrix4fv(current_->uProjection, 1, GL_FALSE, glm::value_ptr(projection));
    // Uniform calls act on the program in use, so these must follow Use. The 0 is the texture unit
    // number, matching GL_TEXTURE0 below, not a texture name.
    gl.Uniform1i(current_->uTexture, 0);
    // BindTexture affects the active unit, so the unit has to be chosen first.
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, boundTexture_);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = vertices_.size() * sizeof(Vertex);
    // capacity_ counts vertices, not bytes. Growing to at least double keeps reallocations rare:
    // 600 vertices with room for 400 give 800, while 1000 give exactly 1000.
    if (vertices_.size() > capacity_) {
        capacity_ = std::max(vertices_.size(), capacity_ * 2);
        // A null pointer reserves storage without filling it; the upload below writes the data.
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    }
    // Each flush writes from the start of the buffer again. The vertices of earlier draws may be
    // overwritten because GL carries out commands as if in order.
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    gl.BindVertexArray(0);
    // Counted only when something was drawn, as an empty flush has already returned.
    ++drawCalls_;
    // Texture and program stay selected, so further quads with the same state can be queued
    // without another Begin.
    vertices_.clear();
}

}  // namespace eng::render
