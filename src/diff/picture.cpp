// Comparing scenes colour by colour within a tolerance, and gathering what
// is left unmatched into groups.
#include "diff/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kospel {

namespace {

// The colours of both scenes are numbered alike by what they look like, at
// most 16 from each; a pixel's ink is a mask of those numbers.
constexpr int MaxKeys = 2 * ScreenColours;
constexpr uint8_t NoKey = 0xFF;

uint32_t rgb_key(Rgb rgb) {
    return static_cast<uint32_t>(rgb.red) << 16 | static_cast<uint32_t>(rgb.green) << 8 | rgb.blue;
}

bool same(Rgb a, Rgb b) { return rgb_key(a) == rgb_key(b); }

}  // namespace

struct SceneComparer::Work {
    uint32_t ink[2][PixelCount];   // 0: the reference's, 1: the program's
    uint8_t shown[2][PixelCount];  // the colour each drawn pixel shows, NoKey where none is drawn
    uint8_t near[PixelCount];
    uint8_t row_near[PixelCount];
    uint8_t unmatched_key[2][PixelCount];  // the colour a pixel is unmatched in, NoKey for none
    uint8_t marks[PixelCount];
    Rgb key_rgb[MaxKeys];
    int key_count;
    std::vector<int> queue;
    // The part of the screen the comparison looks at: what either scene
    // drew, with room around it for the tolerance and the groups' reach.
    // Outside it nothing is drawn, and the buffers are not read.
    int left, top, right, bottom;
};

namespace {

using Work = SceneComparer::Work;

int key_for(Work& work, Rgb rgb) {
    for (int k = 0; k < work.key_count; ++k)
        if (same(work.key_rgb[k], rgb)) return k;
    work.key_rgb[work.key_count] = rgb;
    return work.key_count++;
}

// Fills the side's ink (for each drawn pixel, the colours that painted it)
// and what it shows (the colour on top).
void take_ink(Work& work, const Scene& scene, int side) {
    uint8_t key_of[ScreenColours];
    for (int i = 0; i < ScreenColours; ++i)
        key_of[i] =
            same(scene.palette[i], scene.palette[0]) ? NoKey : static_cast<uint8_t>(key_for(work, scene.palette[i]));
    uint32_t low[256];
    uint32_t high[256];
    for (int m = 0; m < 256; ++m) {
        low[m] = high[m] = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((m >> bit & 1) == 0) continue;
            if (key_of[bit] != NoKey) low[m] |= 1U << key_of[bit];
            if (key_of[bit + 8] != NoKey) high[m] |= 1U << key_of[bit + 8];
        }
    }
    uint32_t* ink = work.ink[side];
    uint8_t* shown = work.shown[side];
    for (int y = work.top; y <= work.bottom; ++y) {
        for (int p = y * ScreenWidth + work.left; p <= y * ScreenWidth + work.right; ++p) {
            const uint8_t key = key_of[scene.pixels[p] & 0x0F];
            shown[p] = key;
            // What painted a pixel of the background is never read.
            ink[p] = key == NoKey ? 0 : low[scene.painted[p] & 0xFF] | high[scene.painted[p] >> 8] | 1U << key;
        }
    }
}

// Marks in near each pixel within tolerance of ink of the colour: a window of
// counts slid along each row, then along each column of the rows' marks, so
// the cost is the same for any tolerance.
void spread(Work& work, const uint32_t* ink, int key, int tolerance) {
    const int left = work.left;
    const int right = work.right;
    for (int y = work.top; y <= work.bottom; ++y) {
        const uint32_t* row = ink + y * ScreenWidth;
        uint8_t* out = work.row_near + y * ScreenWidth;
        int count = 0;  // pixels of the colour in [x - tolerance, x + tolerance]
        for (int x = left; x <= left + tolerance && x <= right; ++x) count += static_cast<int>(row[x] >> key & 1);
        for (int x = left; x <= right; ++x) {
            out[x] = count > 0;
            if (x + tolerance + 1 <= right) count += static_cast<int>(row[x + tolerance + 1] >> key & 1);
            if (x - tolerance >= left) count -= static_cast<int>(row[x - tolerance] >> key & 1);
        }
    }
    int16_t counts[ScreenWidth] = {};
    for (int y = work.top; y <= work.top + tolerance && y <= work.bottom; ++y)
        for (int x = left; x <= right; ++x)
            counts[x] = static_cast<int16_t>(counts[x] + work.row_near[y * ScreenWidth + x]);
    for (int y = work.top; y <= work.bottom; ++y) {
        uint8_t* out = work.near + y * ScreenWidth;
        for (int x = left; x <= right; ++x) out[x] = counts[x] > 0;
        if (y + tolerance + 1 <= work.bottom) {
            const uint8_t* entering = work.row_near + (y + tolerance + 1) * ScreenWidth;
            for (int x = left; x <= right; ++x) counts[x] = static_cast<int16_t>(counts[x] + entering[x]);
        }
        if (y - tolerance >= work.top) {
            const uint8_t* leaving = work.row_near + (y - tolerance) * ScreenWidth;
            for (int x = left; x <= right; ++x) counts[x] = static_cast<int16_t>(counts[x] - leaving[x]);
        }
    }
}

// The ink of the other scene within tolerance of (x, y), all colours together.
uint32_t ink_around(const uint32_t* ink, int x, int y, int tolerance) {
    const int top = std::max(0, y - tolerance);
    const int bottom = std::min(ScreenHeight - 1, y + tolerance);
    const int left = std::max(0, x - tolerance);
    const int right = std::min(ScreenWidth - 1, x + tolerance);
    uint32_t found = 0;
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) found |= ink[row * ScreenWidth + column];
    return found;
}

// Marks unmatched_key[side] for every pixel the side shows in the colour
// that the other side's ink of it does not reach. What a scene shows must be
// matched; what it painted and then covered need not be, but matches what
// the other shows: so the same lines drawn in any order compare alike.
void match_colour(Work& work, int side, int key, int64_t count, int tolerance) {
    const uint8_t* one = work.shown[side];
    const uint32_t* other = work.ink[1 - side];
    uint8_t* unmatched = work.unmatched_key[side];
    const int64_t window = static_cast<int64_t>(2 * tolerance + 1) * (2 * tolerance + 1);
    const uint32_t bit = 1U << key;
    const int64_t area = static_cast<int64_t>(work.right - work.left + 1) * (work.bottom - work.top + 1);
    const bool spreading = count * window > 4 * area;
    if (spreading) spread(work, other, key, tolerance);
    for (int y = work.top; y <= work.bottom; ++y) {
        for (int p = y * ScreenWidth + work.left; p <= y * ScreenWidth + work.right; ++p) {
            if (one[p] != key || (other[p] & bit) != 0) continue;
            const bool near =
                spreading ? work.near[p] != 0 : (ink_around(other, p % ScreenWidth, y, tolerance) & bit) != 0;
            if (!near) unmatched[p] = static_cast<uint8_t>(key);
        }
    }
}

// Whether the group's pixels lie along the line between its two ends, the
// ends being its first and last pixels along the longer side of its box; or
// on a circle whose box is the group's (or, the circle cut, inside it).
void find_shape(const std::vector<int>& pixels, Group& group) {
    group.shape = Shape::Pixels;
    const int width = group.right - group.left + 1;
    const int height = group.bottom - group.top + 1;
    const bool wide = width >= height;
    int first = pixels[0];
    int last = pixels[0];
    for (const int p : pixels) {
        const int along = wide ? p % ScreenWidth : p / ScreenWidth;
        if (along < (wide ? first % ScreenWidth : first / ScreenWidth)) first = p;
        if (along > (wide ? last % ScreenWidth : last / ScreenWidth)) last = p;
    }
    const int x1 = first % ScreenWidth;
    const int y1 = first / ScreenWidth;
    const int last_x = last % ScreenWidth;
    const int last_y = last / ScreenWidth;
    const auto dx = static_cast<double>(last_x - x1);
    const auto dy = static_cast<double>(last_y - y1);
    const double length = std::sqrt(dx * dx + dy * dy);
    bool line = pixels.size() >= 3 && static_cast<double>(pixels.size()) <= 1.5 * std::max(width, height) + 1;
    for (std::size_t i = 0; i < pixels.size() && line; ++i) {
        const int x = pixels[i] % ScreenWidth;
        const int y = pixels[i] / ScreenWidth;
        const auto px = static_cast<double>(x - x1);
        const auto py = static_cast<double>(y - y1);
        if ((length > 0 ? std::fabs(px * dy - py * dx) / length : std::sqrt(px * px + py * py)) > 1.5) line = false;
    }
    if (line) {
        group.shape = Shape::Line;
        group.x1 = static_cast<int16_t>(x1);
        group.y1 = static_cast<int16_t>(y1);
        group.x2 = static_cast<int16_t>(last % ScreenWidth);
        group.y2 = static_cast<int16_t>(last / ScreenWidth);
        return;
    }
    if (width < 5 || std::abs(width - height) > 2 || pixels.size() < 8) return;
    const double cx = (group.left + group.right) / 2.0;
    const double cy = (group.top + group.bottom) / 2.0;
    const double radius = (width + height - 2) / 4.0;
    for (const int p : pixels) {
        const int x = p % ScreenWidth;
        const int y = p / ScreenWidth;
        const double ox = static_cast<double>(x) - cx;
        const double oy = static_cast<double>(y) - cy;
        if (std::fabs(std::sqrt(ox * ox + oy * oy) - radius) > 1.5) return;
    }
    group.shape = Shape::Circle;
    group.x1 = static_cast<int16_t>(std::lround(cx));
    group.y1 = static_cast<int16_t>(std::lround(cy));
    group.x2 = static_cast<int16_t>(std::lround(radius));
}

// The colour the other scene mostly has where the group lies, other than
// the group's own: -1 unless it is there for at least half its pixels.
int other_colour(const Work& work, const std::vector<int>& pixels, int side, int key, int tolerance) {
    int votes[MaxKeys] = {};
    for (const int p : pixels) {
        const uint32_t there =
            ink_around(work.ink[1 - side], p % ScreenWidth, p / ScreenWidth, tolerance) & ~(1U << key);
        for (int k = 0; k < work.key_count; ++k) votes[k] += static_cast<int>(there >> k & 1);
    }
    int best = -1;
    for (int k = 0; k < work.key_count; ++k)
        if (votes[k] * 2 >= static_cast<int>(pixels.size()) && (best < 0 || votes[k] > votes[best])) best = k;
    return best < 0 ? -1 : colour_number(work.key_rgb[best]);
}

// One connected set of unmatched pixels, as first found: its pixels are
// members[first, first + count).
struct Piece {
    uint8_t key;
    int first;
    int count;
    int left, top, right, bottom;
    int cluster;  // the piece it is merged into, itself at first
};

// Pieces of one colour whose boxes lie this near each other are one group:
// the arcs left of a circle where other figures cross it, the parts of a
// figure drawn again a little off.
constexpr int PieceReach = 6;

// The most pieces merged by their boxes, and the most passes over them: a
// bound on the work a scene of noise can cause. Beyond it pieces stay
// apart, which only makes groups smaller than a person would see them.
constexpr std::size_t MaxMergedPieces = 1024;
constexpr int MaxMergePasses = 4;

int cluster_of(std::vector<Piece>& pieces, int i) {
    while (pieces[static_cast<std::size_t>(i)].cluster != i) {
        Piece& piece = pieces[static_cast<std::size_t>(i)];
        piece.cluster = pieces[static_cast<std::size_t>(piece.cluster)].cluster;
        i = piece.cluster;
    }
    return i;
}

// Finds the side's connected pieces of unmatched pixels.
void find_pieces(Work& work, int side, std::vector<Piece>& pieces, std::vector<int>& members) {
    uint8_t* unmatched = work.unmatched_key[side];
    for (int row = work.top; row <= work.bottom; ++row) {
        for (int start = row * ScreenWidth + work.left; start <= row * ScreenWidth + work.right; ++start) {
            if (unmatched[start] == NoKey) continue;
            const uint8_t key = unmatched[start];
            Piece piece{key, static_cast<int>(members.size()), 0, ScreenWidth, ScreenHeight, -1,
                        -1,  static_cast<int>(pieces.size())};
            members.push_back(start);
            unmatched[start] = NoKey;
            for (std::size_t next = static_cast<std::size_t>(piece.first); next < members.size(); ++next) {
                const int p = members[next];
                const int x = p % ScreenWidth;
                const int y = p / ScreenWidth;
                piece.left = std::min(piece.left, x);
                piece.right = std::max(piece.right, x);
                piece.top = std::min(piece.top, y);
                piece.bottom = std::max(piece.bottom, y);
                for (int ny = std::max(0, y - GroupReach); ny <= std::min(ScreenHeight - 1, y + GroupReach); ++ny) {
                    for (int nx = std::max(0, x - GroupReach); nx <= std::min(ScreenWidth - 1, x + GroupReach); ++nx) {
                        const int q = ny * ScreenWidth + nx;
                        if (unmatched[q] != key) continue;
                        unmatched[q] = NoKey;
                        members.push_back(q);
                    }
                }
            }
            piece.count = static_cast<int>(members.size()) - piece.first;
            pieces.push_back(piece);
        }
    }
}

// Gathers the side's unmatched pixels into groups, keeping the largest.
void gather(Work& work, int side, int tolerance, SceneComparison& result) {
    std::vector<Piece> pieces;
    std::vector<int>& members = work.queue;
    members.clear();
    find_pieces(work, side, pieces, members);
    // Merged until no two groups lie near: a root piece's box grows to hold
    // its group's.
    bool merged = pieces.size() <= MaxMergedPieces;
    for (int pass = 0; merged && pass < MaxMergePasses; ++pass) {
        merged = false;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].cluster != static_cast<int>(i)) continue;
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                Piece& a = pieces[i];
                const Piece& b = pieces[j];
                if (b.cluster != static_cast<int>(j) || a.key != b.key || a.left > b.right + PieceReach ||
                    b.left > a.right + PieceReach || a.top > b.bottom + PieceReach || b.top > a.bottom + PieceReach)
                    continue;
                pieces[j].cluster = static_cast<int>(i);
                a.left = std::min(a.left, b.left);
                a.right = std::max(a.right, b.right);
                a.top = std::min(a.top, b.top);
                a.bottom = std::max(a.bottom, b.bottom);
                merged = true;
            }
        }
    }
    std::vector<int> pixels;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (cluster_of(pieces, static_cast<int>(i)) != static_cast<int>(i)) continue;
        pixels.clear();
        Group group{};
        group.left = ScreenWidth;
        group.top = ScreenHeight;
        for (std::size_t j = i; j < pieces.size(); ++j) {
            const Piece& piece = pieces[j];
            if (cluster_of(pieces, static_cast<int>(j)) != static_cast<int>(i)) continue;
            pixels.insert(pixels.end(), members.begin() + piece.first, members.begin() + piece.first + piece.count);
            group.left = static_cast<int16_t>(std::min<int>(group.left, piece.left));
            group.right = static_cast<int16_t>(std::max<int>(group.right, piece.right));
            group.top = static_cast<int16_t>(std::min<int>(group.top, piece.top));
            group.bottom = static_cast<int16_t>(std::max<int>(group.bottom, piece.bottom));
        }
        const uint8_t key = pieces[i].key;
        group.missing = side == 0;
        group.colour = static_cast<int16_t>(colour_number(work.key_rgb[key]));
        group.pixels = static_cast<int32_t>(pixels.size());
        ++result.group_count;
        result.largest_group = std::max<int64_t>(result.largest_group, group.pixels);
        group.other = static_cast<int16_t>(other_colour(work, pixels, side, key, tolerance));
        if (group.other >= 0)
            for (const int p : pixels) work.marks[p] = static_cast<uint8_t>(work.marks[p] | WrongColourMark);
        // Kept in order of size, the largest first; of equal ones, the first found.
        int at = result.kept;
        while (at > 0 && result.groups[at - 1].pixels < group.pixels) --at;
        if (at >= MaxGroupsKept) continue;
        find_shape(pixels, group);
        const int moved = std::min(result.kept, MaxGroupsKept - 1) - at;
        std::memmove(&result.groups[at + 1], &result.groups[at], static_cast<std::size_t>(moved) * sizeof(Group));
        result.groups[at] = group;
        result.kept = std::min(result.kept + 1, MaxGroupsKept);
    }
}

}  // namespace

int colour_number(Rgb rgb) {
    for (int i = 0; i < PaletteSize; ++i)
        if (same(colour_rgb(PaletteTable[i]), rgb)) return i;
    return -1;
}

// The buffers are made at the first comparison, in the process that makes
// it: a worker then writes fresh pages rather than copies of its parent's.
SceneComparer::SceneComparer() = default;
SceneComparer::~SceneComparer() = default;

const uint8_t* SceneComparer::marks() const { return work_ ? work_->marks : nullptr; }

namespace {

// Whether any of the bytes is not 0, eight at a time.
bool any_set(const uint8_t* bytes, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (word != 0) return true;
    }
    for (; i < count; ++i)
        if (bytes[i] != 0) return true;
    return false;
}

// The box of the pixels either scene drew (index 0 is the background's),
// grown by margin and cut to the screen; false when neither drew any.
bool find_region(Work& work, const Scene& a, const Scene& b, int margin) {
    int top = ScreenHeight;
    int bottom = -1;
    int left = ScreenWidth;
    int right = -1;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (const Scene* scene : {&a, &b}) {
            const uint8_t* row = scene->pixels + y * ScreenWidth;
            if (!any_set(row, ScreenWidth)) continue;
            top = std::min(top, y);
            bottom = y;
            int first = 0;
            while (row[first] == 0) ++first;
            int last = ScreenWidth - 1;
            while (row[last] == 0) --last;
            left = std::min(left, first);
            right = std::max(right, last);
        }
    }
    if (bottom < 0) return false;
    work.left = std::max(0, left - margin);
    work.right = std::min(ScreenWidth - 1, right + margin);
    work.top = std::max(0, top - margin);
    work.bottom = std::min(ScreenHeight - 1, bottom + margin);
    return true;
}

}  // namespace

SceneComparison SceneComparer::compare(const Scene& expected, const Scene& actual, int tolerance) {
    tolerance = std::clamp(tolerance, 0, MaxTolerance);
    // Left uninitialized: every comparison writes what it reads.
    if (!work_) work_ = std::unique_ptr<Work>(new Work);
    Work& work = *work_;
    work.key_count = 0;
    SceneComparison result{};
    result.background_matches = same(expected.palette[0], actual.palette[0]);
    result.expected_background = static_cast<int16_t>(colour_number(expected.palette[0]));
    result.actual_background = static_cast<int16_t>(colour_number(actual.palette[0]));
    std::memset(work.marks, Unmarked, PixelCount);
    if (!find_region(work, expected, actual, tolerance + GroupReach + 1)) return result;
    take_ink(work, expected, 0);
    take_ink(work, actual, 1);
    int64_t counts[2][MaxKeys] = {};
    for (int side = 0; side < 2; ++side) {
        const uint8_t* shown = work.shown[side];
        int64_t drawn = 0;
        for (int y = work.top; y <= work.bottom; ++y) {
            for (int p = y * ScreenWidth + work.left; p <= y * ScreenWidth + work.right; ++p) {
                if (shown[p] == NoKey) continue;
                ++drawn;
                ++counts[side][shown[p]];
            }
            const int width = work.right - work.left + 1;
            std::memset(work.unmatched_key[side] + y * ScreenWidth + work.left, NoKey, static_cast<std::size_t>(width));
        }
        (side == 0 ? result.expected_drawn : result.actual_drawn) = drawn;
    }
    for (int side = 0; side < 2; ++side)
        for (int key = 0; key < work.key_count; ++key)
            if (counts[side][key] > 0) match_colour(work, side, key, counts[side][key], tolerance);
    for (int y = work.top; y <= work.bottom; ++y) {
        for (int p = y * ScreenWidth + work.left; p <= y * ScreenWidth + work.right; ++p) {
            const uint8_t mark = static_cast<uint8_t>((work.unmatched_key[0][p] != NoKey ? MissingMark : 0) |
                                                      (work.unmatched_key[1][p] != NoKey ? ExtraMark : 0));
            work.marks[p] = mark;
            result.missing += (mark & MissingMark) != 0;
            result.extra += (mark & ExtraMark) != 0;
        }
    }
    gather(work, 0, tolerance, result);
    gather(work, 1, tolerance, result);
    return result;
}

}  // namespace kospel
