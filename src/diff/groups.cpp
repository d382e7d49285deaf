// Gathering unmatched pixels into groups, and telling what a group is.
#include <cmath>
#include <cstring>
#include <vector>

#include "diff/picture_work.h"

namespace kospel {

namespace {

using Work = SceneComparer::Work;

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
