#pragma once
// Batched 2D drawing in framebuffer pixels (origin bottom-left): flat or textured quads
// and the code-drawn sprite shapes, with the image fills (horizontal, vertical, radial)
// evaluated per pixel. Used for the UI, the background, screen effects and the fade.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/GlShader.h"

namespace eng::render {

// Shapes the fragment shader draws inside a quad; the sprite's own colours are
// multiplied by the draw colour.
enum class Shape : int {
    Rect = 0,         // solid
    Textured = 1,     // texture x colour (text, raw images)
    RoundedRect = 2,  // panels and buttons
    Circle = 3,
    Ring = 4,  // thick circle outline (countdown ring)
    Star = 5,
    Coin = 6,           // gold disc with a rim and an embossed star
    Cash = 7,           // green bank note
    Wheel = 8,          // wheel face of five slots, slot 0 centred at the top
    Triangle = 9,       // pointing up
    SoftDot = 10,       // particle: round with a soft edge
    Gift = 11,          // wrapped box with a ribbon
    Check = 12,         // tick mark
    Cross = 13,         // close mark
    WheelSlot = 14,     // one slot of the wheel: a 72-degree sector, apex at the bottom middle
    Arrow = 15,         // pointing up
    Lock = 16,          // padlock
    SoundOn = 17,       // speaker with sound waves
    SoundOff = 18,      // speaker with a cross
    Music = 19,         // note
    MusicOff = 20,      // note struck through
    VibrationOn = 21,   // phone with shake marks
    VibrationOff = 22,  // phone struck through
    Fire = 23,          // flame
};

enum class Fill : int { None = 0, Horizontal = 1, Vertical = 2, Radial90 = 3, Radial180 = 4, Radial360 = 5 };

struct FillParams {
    Fill method = Fill::None;
    float amount = 1.0f;
    int origin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
                     // radial 360: 0 bottom, 1 right, 2 top, 3 left; radial 90/180: corner/edge
    bool clockwise = true;
};

class Batch2D {
public:
    Batch2D() = default;
    ~Batch2D();
    Batch2D(const Batch2D&) = delete;
    Batch2D& operator=(const Batch2D&) = delete;

    bool Init(std::string* error);
    // Starts drawing to a framebuffer of this size (sets blending, no depth).
    void Begin(int width, int height);
    // A quad by its four corners (bottom-left, bottom-right, top-right, top-left) in pixels.
    void Quad(const glm::vec2 corners[4], const glm::vec4& color, Shape shape, const FillParams& fill = {},
              unsigned int texture = 0, const glm::vec2& uvMin = {0, 0}, const glm::vec2& uvMax = {1, 1});
    // An axis-aligned rectangle (x, y bottom-left).
    void Rect(float x, float y, float w, float h, const glm::vec4& color, Shape shape = Shape::Rect,
              const FillParams& fill = {}, unsigned int texture = 0);
    void Flush();
    size_t drawCalls() const { return drawCalls_; }
    void ResetStats() { drawCalls_ = 0; }

private:
    struct Vertex {
        float x, y, u, v;  // pixel position; position inside the quad (0..1)
        float s, t;        // texture coordinates
        float r, g, b, a;
        float shape, fill, amount, flags;
        float w, h;
    };
    // Plain and textured quads (most of the screen's pixels) take a small shader; the
    // code-drawn shapes and fills take the large one. A software rasteriser runs every
    // branch of a shader, so the split keeps full-screen quads cheap.
    struct Program {
        GlProgram program;
        int uProjection = -1, uTexture = -1;
    };
    Program simple_, shapes_;
    const Program* current_ = nullptr;
    unsigned int vao_ = 0, vbo_ = 0, white_ = 0;
    unsigned int boundTexture_ = 0;
    std::vector<Vertex> vertices_;
    size_t capacity_ = 0;
    size_t drawCalls_ = 0;
    int width_ = 1, height_ = 1;
};

}  // namespace eng::render
