// GIF's bytes for the browser's build: the screen descriptor, extensions and
// images with their LZW-compressed pixels, behind giflib's calls. One file is
// written at a time, so its state is static and nothing is allocated.
#include <cstdint>
#include <cstring>

#include "gif_lib.h"

namespace {

constexpr int MaxCodes = 4096;  // codes of at most 12 bits
constexpr int MaxBits = 5;      // the GIF output's 32 entries; more would only make the table larger
constexpr int MaxColours = 1 << MaxBits;

struct Encoder {
    GifFileType file;
    OutputFunc write;
    bool open;
    bool gif89;
    int pixels_left;   // of the image being written
    int minimum_bits;  // the image's code size
    int clear_code;
    int code_bits;        // bits of the next code
    int next_code;        // the next free code
    int prefix;           // the code of the pixels read and not yet sent, or -1
    uint32_t bit_buffer;  // bits not yet in a byte, the oldest lowest
    int bit_count;
    GifByteType block[256];               // a sub-block being filled: its length, then up to 255 bytes
    int16_t child[MaxCodes][MaxColours];  // code of prefix + pixel, 0 when none
};

Encoder State;

bool put(const void* bytes, int length) {
    if (State.write(&State.file, static_cast<const GifByteType*>(bytes), length) != length) {
        State.file.Error = E_GIF_ERR_WRITE_FAILED;
        return false;
    }
    return true;
}

bool put_byte(int value) {
    const GifByteType byte = static_cast<GifByteType>(value);
    return put(&byte, 1);
}

bool put_word(int value) { return put_byte(value & 0xFF) && put_byte((value >> 8) & 0xFF); }

bool put_map(const ColorMapObject* map) {
    for (int i = 0; i < map->ColorCount; ++i)
        if (!put(&map->Colors[i], 3)) return false;
    return true;
}

int map_flags(const ColorMapObject* map) { return map == nullptr ? 0 : 0x80 | (map->BitsPerPixel - 1); }

bool flush_block() {
    if (State.block[0] == 0) return true;
    const bool written = put(State.block, State.block[0] + 1);
    State.block[0] = 0;
    return written;
}

bool emit(int code) {
    State.bit_buffer |= static_cast<uint32_t>(code) << State.bit_count;
    State.bit_count += State.code_bits;
    while (State.bit_count >= 8) {
        State.block[++State.block[0]] = static_cast<GifByteType>(State.bit_buffer & 0xFF);
        State.bit_buffer >>= 8;
        State.bit_count -= 8;
        if (State.block[0] == 255 && !flush_block()) return false;
    }
    return true;
}

void reset_codes() {
    std::memset(State.child, 0, sizeof State.child);
    State.code_bits = State.minimum_bits + 1;
    State.next_code = State.clear_code + 2;
}

// A code has been sent and the decoder, one step behind, makes an entry
// for it: the code size grows when the entries fill it.
void count_entry() {
    if (State.next_code > (1 << State.code_bits) && State.code_bits < 12) ++State.code_bits;
}

bool finish_image() {
    if (State.prefix >= 0 && !emit(State.prefix)) return false;
    ++State.next_code;
    count_entry();
    if (!emit(State.clear_code + 1)) return false;
    if (State.bit_count > 0) {
        State.block[++State.block[0]] = static_cast<GifByteType>(State.bit_buffer & 0xFF);
        State.bit_buffer = 0;
        State.bit_count = 0;
    }
    return flush_block() && put_byte(0);
}

}  // namespace

GifFileType* EGifOpen(void* userPtr, OutputFunc writeFunc, int* Error) {
    if (State.open) {
        *Error = E_GIF_ERR_NOT_WRITEABLE;
        return nullptr;
    }
    State.open = true;
    State.write = writeFunc;
    State.file = GifFileType{userPtr, 0};
    State.gif89 = false;
    State.pixels_left = 0;
    return &State.file;
}

void EGifSetGifVersion(GifFileType*, bool gif89) { State.gif89 = gif89; }

int EGifPutScreenDesc(GifFileType*, int GifWidth, int GifHeight, int GifColorRes, int GifBackGround,
                      const ColorMapObject* GifColorMap) {
    const char* version = State.gif89 ? "GIF89a" : "GIF87a";
    const int flags = map_flags(GifColorMap) | ((GifColorRes - 1) & 7) << 4;
    const bool written = put(version, 6) && put_word(GifWidth) && put_word(GifHeight) && put_byte(flags) &&
                         put_byte(GifBackGround) && put_byte(0) && (GifColorMap == nullptr || put_map(GifColorMap));
    return written ? GIF_OK : GIF_ERROR;
}

int EGifPutExtensionLeader(GifFileType*, int GifExtCode) {
    return put_byte(0x21) && put_byte(GifExtCode) ? GIF_OK : GIF_ERROR;
}

int EGifPutExtensionBlock(GifFileType*, int GifExtLen, const void* GifExtension) {
    return put_byte(GifExtLen) && put(GifExtension, GifExtLen) ? GIF_OK : GIF_ERROR;
}

int EGifPutExtensionTrailer(GifFileType*) { return put_byte(0) ? GIF_OK : GIF_ERROR; }

int EGifPutExtension(GifFileType* GifFile, int GifExtCode, int GifExtLen, const void* GifExtension) {
    if (EGifPutExtensionLeader(GifFile, GifExtCode) == GIF_ERROR) return GIF_ERROR;
    if (EGifPutExtensionBlock(GifFile, GifExtLen, GifExtension) == GIF_ERROR) return GIF_ERROR;
    return EGifPutExtensionTrailer(GifFile);
}

size_t EGifGCBToExtension(const GraphicsControlBlock* GCB, GifByteType* GifExtension) {
    GifExtension[0] = static_cast<GifByteType>((GCB->DisposalMode & 7) << 2 | (GCB->UserInputFlag ? 2 : 0) |
                                               (GCB->TransparentColor != NO_TRANSPARENT_COLOR ? 1 : 0));
    GifExtension[1] = static_cast<GifByteType>(GCB->DelayTime & 0xFF);
    GifExtension[2] = static_cast<GifByteType>((GCB->DelayTime >> 8) & 0xFF);
    GifExtension[3] = static_cast<GifByteType>(GCB->TransparentColor);
    return 4;
}

int EGifPutImageDesc(GifFileType*, int GifLeft, int GifTop, int GifWidth, int GifHeight, bool,
                     const ColorMapObject* GifColorMap) {
    const bool written = put_byte(0x2C) && put_word(GifLeft) && put_word(GifTop) && put_word(GifWidth) &&
                         put_word(GifHeight) && put_byte(map_flags(GifColorMap)) &&
                         (GifColorMap == nullptr || put_map(GifColorMap));
    const int bits = GifColorMap != nullptr ? GifColorMap->BitsPerPixel : MaxBits;
    if (bits > MaxBits) return GIF_ERROR;
    State.minimum_bits = bits < 2 ? 2 : bits;
    State.clear_code = 1 << State.minimum_bits;
    State.pixels_left = GifWidth * GifHeight;
    State.prefix = -1;
    State.bit_buffer = 0;
    State.bit_count = 0;
    State.block[0] = 0;
    reset_codes();
    if (!written || !put_byte(State.minimum_bits) || !emit(State.clear_code)) return GIF_ERROR;
    return State.pixels_left == 0 && !finish_image() ? GIF_ERROR : GIF_OK;
}

int EGifPutLine(GifFileType*, GifPixelType* GifLine, int GifLineLen) {
    const int mask = State.clear_code - 1;
    for (int i = 0; i < GifLineLen; ++i) {
        const int pixel = GifLine[i] & mask;
        if (State.prefix < 0) {
            State.prefix = pixel;
            continue;
        }
        const int longer = State.child[State.prefix][pixel];
        if (longer != 0) {
            State.prefix = longer;
            continue;
        }
        if (!emit(State.prefix)) return GIF_ERROR;
        if (State.next_code < MaxCodes) {
            State.child[State.prefix][pixel] = static_cast<int16_t>(State.next_code++);
            count_entry();
        }
        if (State.next_code == MaxCodes) {
            // The table is full: start again, so that new runs of pixels
            // get codes of their own.
            if (!emit(State.clear_code)) return GIF_ERROR;
            reset_codes();
        }
        State.prefix = pixel;
    }
    State.pixels_left -= GifLineLen;
    return State.pixels_left == 0 && !finish_image() ? GIF_ERROR : GIF_OK;
}

int EGifCloseFile(GifFileType*, int* ErrorCode) {
    State.open = false;
    if (!put_byte(0x3B)) {
        *ErrorCode = E_GIF_ERR_WRITE_FAILED;
        return GIF_ERROR;
    }
    return GIF_OK;
}

const char* GifErrorString(int ErrorCode) {
    return ErrorCode == E_GIF_ERR_WRITE_FAILED ? "Failed to write to given file" : "the image could not be made";
}
