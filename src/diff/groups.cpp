// Gathering unmatched pixels into groups, and telling what a group is.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "diff/picture_work.h"

namespace kospel {

namespace {

using Work = SceneComparer::Work;

struct Point {
    int x;
    int y;
};

Point point_of(int p) { return Point{p % ScreenWidth, p / ScreenWidth}; }

double distance(Point a, Point b) { return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)); }

// How far the point lies from the segment from a to b.
double off_segment(Point p, Point a, Point b) {
    const auto dx = static_cast<double>(b.x - a.x);
    const auto dy = static_cast<double>(b.y - a.y);
    const double length_squared = dx * dx + dy * dy;
    if (length_squared == 0) return distance(p, a);
    const double along = std::clamp(
        (static_cast<double>(p.x - a.x) * dx + static_cast<double>(p.y - a.y) * dy) / length_squared, 0.0, 1.0);
    return std::hypot(static_cast<double>(p.x - a.x) - along * dx, static_cast<double>(p.y - a.y) - along * dy);
}

// A line drawn is about as many pixels as it is long, and none lies more
// than a pixel and a half off it.
constexpr double LineReach = 1.5;
constexpr double PixelsForLength = 1.5;

// Whether the pixels lie along the segments from a through the corners to
// b, no more of them than such lines hold.
bool along_segments(const std::vector<int>& pixels, const Point* points, int count) {
    double length = 0;
    for (int i = 0; i + 1 < count; ++i) length += distance(points[i], points[i + 1]);
    if (pixels.size() < 3 || static_cast<double>(pixels.size()) > PixelsForLength * (length + 1) + 1) return false;
    for (const int p : pixels) {
        double nearest = 1e9;
        for (int i = 0; i + 1 < count; ++i)
            nearest = std::min(nearest, off_segment(point_of(p), points[i], points[i + 1]));
        if (nearest > LineReach) return false;
    }
    return true;
}

// What the group's pixels look like: a line between its two ends (its first
// and last pixels along the longer side of its box), two lines meeting at
// the pixel farthest from that one (a roof), a circle whose box is the
// group's (or, the circle cut, inside it), or none of these.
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
    const Point a = point_of(first);
    const Point b = point_of(last);
    group.x1 = static_cast<int16_t>(a.x);
    group.y1 = static_cast<int16_t>(a.y);
    group.x2 = static_cast<int16_t>(b.x);
    group.y2 = static_cast<int16_t>(b.y);
    const Point line[2] = {a, b};
    if (along_segments(pixels, line, 2)) {
        group.shape = Shape::Line;
        return;
    }
    Point corner = a;
    for (const int p : pixels)
        if (off_segment(point_of(p), a, b) > off_segment(corner, a, b)) corner = point_of(p);
    const Point bent[3] = {a, corner, b};
    if (along_segments(pixels, bent, 3)) {
        group.shape = Shape::Bent;
        group.corner_x = static_cast<int16_t>(corner.x);
        group.corner_y = static_cast<int16_t>(corner.y);
        return;
    }
    if (width < 5 || std::abs(width - height) > 2 || pixels.size() < 8) return;
    const double cx = (group.left + group.right) / 2.0;
    const double cy = (group.top + group.bottom) / 2.0;
    const double radius = (width + height - 2) / 4.0;
    for (const int p : pixels) {
        const Point at = point_of(p);
        if (std::fabs(std::hypot(static_cast<double>(at.x) - cx, static_cast<double>(at.y) - cy) - radius) > LineReach)
            return;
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

}  // namespace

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
        if (group.colour >= 0 && group.colour < ScreenColours)
            result.largest_of_colour[group.colour] = std::max(result.largest_of_colour[group.colour], group.pixels);
        if (group.other >= 0) result.largest_wrong_colour = std::max(result.largest_wrong_colour, group.pixels);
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

}  // namespace kospel
