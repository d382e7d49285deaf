"""Reading the pictures the tests compare, with the standard library only.

read_png returns the palette indices and the palette of an indexed PNG (the
images kospelpng writes); read_rgb_png the RGB bytes of a true-colour PNG
(kospeldiff's picture of differences); read_ppm the RGB bytes of a binary PPM
(what ImageMagick's import captures of a window).
"""

import struct
import zlib


class ImageError(Exception):
    pass


class IndexedImage:
    def __init__(self, width, height, indices, palette):
        self.width = width
        self.height = height
        self.indices = indices  # bytes, one index a pixel, row by row
        self.palette = palette  # list of (r, g, b)

    def rgb(self):
        """The picture as RGB bytes, row by row."""
        table = [bytes(self.palette[i]) if i < len(self.palette) else b"\0\0\0" for i in range(256)]
        return b"".join(table[i] for i in self.indices)


def _unfilter(data, height, row_bytes, bpp):
    out = bytearray()
    previous = bytearray(row_bytes)
    pos = 0
    for _ in range(height):
        kind = data[pos]
        row = bytearray(data[pos + 1 : pos + 1 + row_bytes])
        pos += 1 + row_bytes
        for i in range(row_bytes):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                corner = previous[i - bpp] if i >= bpp else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + pred) & 0xFF
            elif kind != 0:
                raise ImageError(f"unknown filter {kind}")
        out += row
        previous = row
    return bytes(out)


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ImageError(f"{path}: not a PNG")
    pos = 8
    header = None
    palette = []
    compressed = bytearray()
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ImageError(f"{path}: no header")
    width, height, depth, colour_type, _, _, interlace = header
    if colour_type != 3 or depth not in (1, 2, 4, 8) or interlace != 0:
        raise ImageError(f"{path}: not an indexed, non-interlaced PNG")
    row_bytes = (width * depth + 7) // 8
    raw = _unfilter(zlib.decompress(bytes(compressed)), height, row_bytes, 1)
    per_byte = 8 // depth
    mask = (1 << depth) - 1
    indices = bytearray()
    for y in range(height):
        row = raw[y * row_bytes : (y + 1) * row_bytes]
        for x in range(width):
            byte = row[x // per_byte]
            shift = 8 - depth * (x % per_byte + 1)
            indices.append((byte >> shift) & mask)
    return IndexedImage(width, height, bytes(indices), palette)


def read_ppm(data):
    """(width, height, rgb bytes) of a binary PPM with 8-bit levels."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        if data[pos : pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ImageError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1 : pos + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ImageError("short PPM")
    return width, height, pixels


def crop(width, rgb, left, top, w, h):
    """The RGB bytes of a rectangle of a picture width pixels wide."""
    rows = []
    for y in range(top, top + h):
        start = (y * width + left) * 3
        rows.append(rgb[start : start + w * 3])
    return b"".join(rows)


def first_difference(a, b, width):
    """(x, y) of the first pixel where two RGB pictures differ, or None."""
    for i in range(0, min(len(a), len(b)), 3):
        if a[i : i + 3] != b[i : i + 3]:
            return (i // 3) % width, (i // 3) // width
    return None if len(a) == len(b) else (0, 0)


def read_rgb_png(path):
    """(width, height, rgb bytes) of an 8-bit true-colour, non-interlaced PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ImageError(f"{path}: not a PNG")
    pos = 8
    header = None
    compressed = bytearray()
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
    if header is None:
        raise ImageError(f"{path}: no header")
    width, height, depth, colour_type, _, _, interlace = header
    if colour_type != 2 or depth != 8 or interlace != 0:
        raise ImageError(f"{path}: not an 8-bit RGB, non-interlaced PNG")
    return width, height, _unfilter(zlib.decompress(bytes(compressed)), height, width * 3, 3)
