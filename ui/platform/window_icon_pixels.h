#pragma once

// The window icon's pictures as pixels, made from data/icons/NxN.png when the
// program is built (embed_icon_pixels.cpp), so that setting the icon at start
// decodes no PNG and loads no image reader. Premultiplied ARGB32, as Qt keeps
// a pixmap with transparency, so a pixmap can use the pixels where they lie.

#include <cstddef>
#include <cstdint>

struct WindowIconPicture {
    int size;                     // width and height in pixels
    const std::uint32_t* pixels;  // size * size, row by row
};

extern const WindowIconPicture kWindowIconPictures[];
extern const std::size_t kWindowIconPictureCount;
