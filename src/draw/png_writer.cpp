// The PNG writer, on libpng. libpng reports its errors by a long jump, so no
// object with a destructor lives in the function that sets the jump.
#include "draw/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include "draw/screen.h"

namespace kospel {

namespace {

// Two pixels a byte, the left one in the high nibble.
constexpr int RowBytes = ScreenWidth / 2;

// libpng's message, kept where the writer asked for it (its error pointer).
void on_png_error(png_structp png, png_const_charp message) {
    *static_cast<const char**>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Where libpng's bytes go when the picture is an AtomicFile: its buffered
// writes, whose failure the file keeps until it is committed.
void write_into(png_structp png, png_bytep bytes, png_size_t length) {
    static_cast<AtomicFile*>(png_get_io_ptr(png))->write(bytes, length);
}

void flush_nothing(png_structp) {}

void set_output(png_structp png, AtomicFile& file) { png_set_write_fn(png, &file, write_into, flush_nothing); }

// Everything that touches libpng, apart from the file's opening and closing:
// the header made by set_header, then every row made by make_row. A message
// of libpng's failure goes to *libpng_reason.
template <typename File, typename SetHeader, typename MakeRow>
bool write_to(File& file, const char** libpng_reason, int height, SetHeader set_header, MakeRow make_row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, libpng_reason, on_png_error, on_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    set_output(png, file);
    // A picture of a few colours is mostly runs of one byte: run lengths
    // alone pack it nearly as tightly as a full search, in a fraction of the
    // time.
    png_set_compression_strategy(png, Z_RLE);
    set_header(png, info);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, make_row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_screen(AtomicFile& file, const Screen& screen, const char** libpng_reason) {
    png_byte row[RowBytes];
    return write_to(
        file, libpng_reason, ScreenHeight,
        [&screen](png_structp png, png_infop info) {
            png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_color palette[ScreenColours];
            for (int i = 0; i < ScreenColours; ++i) {
                const Rgb rgb = screen.palette_rgb(i);
                palette[i] = png_color{rgb.red, rgb.green, rgb.blue};
            }
            png_set_PLTE(png, info, palette, ScreenColours);
        },
        [&screen, &row](int y) {
            const uint8_t* indices = screen.pixels() + y * ScreenWidth;
            for (int i = 0; i < RowBytes; ++i)
                row[i] = static_cast<png_byte>((indices[2 * i] & 0x0F) << 4 | (indices[2 * i + 1] & 0x0F));
            return row;
        });
}

bool write_rgb(AtomicFile& file, const char** libpng_reason, int width, int height, const uint8_t* rgb) {
    return write_to(
        file, libpng_reason, height,
        [width, height](png_structp png, png_infop info) {
            png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            // Such pictures are flat areas of few colours, which run lengths
            // pack well as they are; choosing a filter a row would cost
            // most of the writing.
            png_set_filter(png, 0, PNG_FILTER_NONE);
        },
        [width, rgb](int y) { return rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3; });
}

bool write_indexed(AtomicFile& file, const char** libpng_reason, int width, int height, const uint8_t* indices,
                   const Rgb* palette, int colours) {
    return write_to(
        file, libpng_reason, height,
        [=](png_structp png, png_infop info) {
            png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_color entries[256];
            const int count = colours < 256 ? colours : 256;
            for (int i = 0; i < count; ++i) entries[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
            png_set_PLTE(png, info, entries, count);
        },
        [width, indices](int y) { return indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); });
}

}  // namespace

bool write_png(AtomicFile& file, const Screen& screen, const char** reason) {
    const char* libpng_reason = nullptr;
    if (write_screen(file, screen, &libpng_reason)) return true;
    *reason = libpng_reason != nullptr ? libpng_reason : "the image could not be made";
    return false;
}

bool write_rgb_png(AtomicFile& file, int width, int height, const uint8_t* rgb, const char** reason) {
    const char* libpng_reason = nullptr;
    if (write_rgb(file, &libpng_reason, width, height, rgb)) return true;
    *reason = libpng_reason != nullptr ? libpng_reason : "the image could not be made";
    return false;
}

bool write_indexed_png(AtomicFile& file, int width, int height, const uint8_t* indices, const Rgb* palette, int colours,
                       const char** reason) {
    const char* libpng_reason = nullptr;
    if (write_indexed(file, &libpng_reason, width, height, indices, palette, colours)) return true;
    *reason = libpng_reason != nullptr ? libpng_reason : "the image could not be made";
    return false;
}

}  // namespace kospel
