"""Reading what kospelsvg and kospelgif write, with the standard library only,
so that the tests do not decode with the library that encoded.

read_rgba_png returns the RGB bytes of an 8-bit RGB or RGBA PNG (what
rsvg-convert writes); read_gif decodes every frame of a GIF onto one canvas,
as a viewer shows it, and returns the frames' rectangles, delays and the
canvas after each frame.
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "window"))
from png_image import ImageError, _unfilter  # noqa: E402


def read_rgba_png(path):
    """(width, height, RGB bytes) of an 8-bit RGB or RGBA PNG, alpha dropped."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ImageError(f"{path}: not a PNG")
    pos, header, compressed = 8, None, bytearray()
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise ImageError(f"{path}: not an 8-bit RGB(A) PNG")
    channels = 4 if colour_type == 6 else 3
    raw = _unfilter(zlib.decompress(bytes(compressed)), height, width * channels, channels)
    if channels == 3:
        return width, height, raw
    rgb = bytearray(width * height * 3)
    rgb[0::3] = raw[0::4]
    rgb[1::3] = raw[1::4]
    rgb[2::3] = raw[2::4]
    return width, height, bytes(rgb)


class Frame:
    def __init__(self, left, top, width, height, delay, local_colours):
        self.left, self.top, self.width, self.height = left, top, width, height
        self.delay = delay  # hundredths of a second, or None without a control block
        self.local_colours = local_colours
        self.canvas = None  # RGB bytes of the whole picture after this frame


class Gif:
    def __init__(self, width, height, frames, loops):
        self.width, self.height, self.frames, self.loops = width, height, frames, loops


def _colour_table(data, pos, flags):
    size = 3 * (2 << (flags & 7))
    table = [bytes(data[i : i + 3]) for i in range(pos, pos + size, 3)]
    return table, pos + size


def _sub_blocks(data, pos):
    out = bytearray()
    while data[pos] != 0:
        out += data[pos + 1 : pos + 1 + data[pos]]
        pos += 1 + data[pos]
    return bytes(out), pos + 1


def _lzw_decode(minimum, data, count):
    clear, stop = 1 << minimum, (1 << minimum) + 1
    table = [bytes([i]) for i in range(clear)] + [b"", b""]
    size, out, previous = minimum + 1, bytearray(), None
    bits = value = 0
    for byte in data:
        value |= byte << bits
        bits += 8
        while bits >= size:
            code = value & ((1 << size) - 1)
            value >>= size
            bits -= size
            if code == clear:
                table = table[: clear + 2]
                size, previous = minimum + 1, None
                continue
            if code == stop:
                return bytes(out[:count])
            if code < len(table):
                entry = table[code]
                if previous is not None:
                    table.append(previous + entry[:1])
            elif previous is not None and code == len(table):
                entry = previous + previous[:1]
                table.append(entry)
            else:
                raise ImageError(f"bad LZW code {code}")
            out += entry
            previous = entry
            if len(table) == (1 << size) and size < 12:
                size += 1
    return bytes(out[:count])


def read_gif(path, decode=True, every_canvas=True):
    """Without decode only the frames' rectangles and delays are read; without
    every_canvas only the last frame keeps its canvas."""
    data = open(path, "rb").read()
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ImageError(f"{path}: not a GIF")
    width, height, flags, background, _ = struct.unpack("<HHBBB", data[6:13])
    pos = 13
    global_table = []
    if flags & 0x80:
        global_table, pos = _colour_table(data, pos, flags)
    canvas = bytearray(bytes(global_table[background]) * (width * height)) if global_table else \
        bytearray(width * height * 3)
    frames, loops, delay, transparent = [], None, None, None
    while True:
        kind = data[pos]
        if kind == 0x3B:
            break
        if kind == 0x21:
            label = data[pos + 1]
            body, pos = _sub_blocks(data, pos + 2)
            if label == 0xF9:
                delay = struct.unpack("<H", body[1:3])[0]
                transparent = body[3] if body[0] & 1 else None
            elif label == 0xFF and body[:11] == b"NETSCAPE2.0":
                loops = struct.unpack("<H", body[12:14])[0]
            continue
        if kind != 0x2C:
            raise ImageError(f"{path}: unknown block {kind:#x} at {pos}")
        left, top, w, h, image_flags = struct.unpack("<HHHHB", data[pos + 1 : pos + 10])
        pos += 10
        table = global_table
        if image_flags & 0x80:
            table, pos = _colour_table(data, pos, image_flags)
        if image_flags & 0x40:
            raise ImageError(f"{path}: interlaced frame")
        minimum = data[pos]
        compressed, pos = _sub_blocks(data, pos + 1)
        if left + w > width or top + h > height:
            raise ImageError(f"{path}: frame beyond the picture")
        frame = Frame(left, top, w, h, delay, bool(image_flags & 0x80))
        if decode:
            indices = _lzw_decode(minimum, compressed, w * h)
            if len(indices) != w * h:
                raise ImageError(f"{path}: frame of {len(indices)} pixels, {w * h} expected")
            for y in range(h):
                start = ((top + y) * width + left) * 3
                row = indices[y * w : (y + 1) * w]
                if transparent is None or transparent not in row:
                    canvas[start : start + w * 3] = b"".join(table[i] for i in row)
                    continue
                for x, i in enumerate(row):
                    if i != transparent:
                        canvas[start + 3 * x : start + 3 * x + 3] = table[i]
            if every_canvas:
                frame.canvas = bytes(canvas)
        frames.append(frame)
        delay = transparent = None
    if decode and frames:
        frames[-1].canvas = bytes(canvas)
    return Gif(width, height, frames, loops)
