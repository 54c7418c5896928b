#pragma once
// Saving the framebuffer as a PNG (the --screenshot option and the render tests).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace eng::render {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first, 4 bytes a pixel
    // The pixel at (x, y) counted from the top-left; {0,0,0,0} outside the image.
    std::array<uint8_t, 4> At(int x, int y) const;
};

// Reads the current framebuffer (call before swapping buffers) into a top-first image.
Image ReadFramebuffer(int width, int height);
bool SavePng(const std::filesystem::path& file, const Image& image, std::string* error);
// Loads a PNG (tests read back what SavePng wrote); an empty image on failure.
Image LoadPng(const std::filesystem::path& file);

}  // namespace eng::render
