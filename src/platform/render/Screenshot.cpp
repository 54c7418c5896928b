/*
 * Moves RGBA pixels between the GL framebuffer, a top-first Image and PNG files, with the stb
 * libraries doing the encoding and decoding. An Image of size 0 stands for failure:
 * ReadFramebuffer and LoadPng return it, and SavePng refuses it.
 */
#include "platform/render/Screenshot.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/render/GlApi.h"

namespace eng::render {

std::array<uint8_t, 4> Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. The casts come first
    // so the product is not computed in int.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image ReadFramebuffer(int width, int height) {
    Image img;
    if (width <= 0 || height <= 0) return img;
    img.width = width;
    img.height = height;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    // Rows are packed without padding whatever alignment was set before, which the buffer size and
    // the row copies below rely on.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    img.rgba.resize(bottomUp.size());
    // GL rows start at the bottom; images start at the top.
    for (int y = 0; y < height; ++y)
        std::memcpy(&img.rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(height - 1 - y) * row], row);
    // The window is opaque whatever alpha the blending left behind.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool SavePng(const std::filesystem::path& file, const Image& image, std::string* error) {
    // The writer reads width * height * 4 bytes without knowing the vector's size, so a mismatch
    // has to be stopped here.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        if (error) *error = "no image to save";
        return false;
    }
    std::error_code ec;
    // An error in ec is not looked at: if the directory could not be made, the write below fails
    // and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

Image LoadPng(const std::filesystem::path& file) {
    Image img;
    int n = 0;
    // The final 4 makes stb_image expand the pixels to RGBA; n just receives the channel count
    // stored in the file.
    unsigned char* data = stbi_load(file.string().c_str(), &img.width, &img.height, &n, 4);
    if (!data) return {};
    img.rgba.assign(data, data + static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    stbi_image_free(data);
    return img;
}

}  // namespace eng::render
