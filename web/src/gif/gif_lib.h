// The part of giflib's writing interface that the GIF output calls, for the
// browser's build, where there is no giflib: the same names, types and
// meanings, so that the output compiles unchanged. gif_encoder.cpp makes the
// bytes.
#pragma once

#include <cstddef>

#define GIF_ERROR 0
#define GIF_OK 1

#define DISPOSE_DO_NOT 1
#define NO_TRANSPARENT_COLOR -1

#define GRAPHICS_EXT_FUNC_CODE 0xf9
#define APPLICATION_EXT_FUNC_CODE 0xff

#define E_GIF_ERR_WRITE_FAILED 2
#define E_GIF_ERR_NOT_WRITEABLE 10

typedef unsigned char GifByteType;
typedef unsigned char GifPixelType;
typedef int GifWord;

struct GifColorType {
    GifByteType Red, Green, Blue;
};

struct ColorMapObject {
    int ColorCount;
    int BitsPerPixel;
    bool SortFlag;
    GifColorType* Colors;
};

struct GraphicsControlBlock {
    int DisposalMode;
    bool UserInputFlag;
    int DelayTime;         // hundredths of a second
    int TransparentColor;  // an index, or NO_TRANSPARENT_COLOR
};

struct GifFileType;
typedef int (*OutputFunc)(GifFileType*, const GifByteType*, int);

struct GifFileType {
    void* UserData;  // given to EGifOpen
    int Error;       // the last error, E_GIF_ERR_...
};

GifFileType* EGifOpen(void* userPtr, OutputFunc writeFunc, int* Error);
void EGifSetGifVersion(GifFileType* GifFile, bool gif89);
int EGifPutScreenDesc(GifFileType* GifFile, int GifWidth, int GifHeight, int GifColorRes, int GifBackGround,
                      const ColorMapObject* GifColorMap);
int EGifPutExtensionLeader(GifFileType* GifFile, int GifExtCode);
int EGifPutExtensionBlock(GifFileType* GifFile, int GifExtLen, const void* GifExtension);
int EGifPutExtensionTrailer(GifFileType* GifFile);
int EGifPutExtension(GifFileType* GifFile, int GifExtCode, int GifExtLen, const void* GifExtension);
size_t EGifGCBToExtension(const GraphicsControlBlock* GCB, GifByteType* GifExtension);
int EGifPutImageDesc(GifFileType* GifFile, int GifLeft, int GifTop, int GifWidth, int GifHeight, bool GifInterlace,
                     const ColorMapObject* GifColorMap);
int EGifPutLine(GifFileType* GifFile, GifPixelType* GifLine, int GifLineLen);
int EGifCloseFile(GifFileType* GifFile, int* ErrorCode);
const char* GifErrorString(int ErrorCode);
