/*
 * Joins finished rectangles into one that grows from the origin, and keeps those that do not fit
 * it yet in a list. Add places each newcomer and then lets the grown rectangle absorb what waits;
 * GetCompleted hands out its new rows once it spans the width. Both take the lock, and
 * MergePending relies on its caller to hold it.
 */
#include "codec/decode/completed_region.h"

#include <algorithm>
#include <utility>

#include "codec/memory.h"

namespace vexa {
namespace {

// Grows `a` to cover `b` if the two share a whole side.
bool MergeAdjacent(BandRect& a, const BandRect& b) {
    const bool stacked = a.x0 == b.x0 && a.x1 == b.x1 && (a.y1 == b.y0 || b.y1 == a.y0);
    const bool abreast = a.y0 == b.y0 && a.y1 == b.y1 && (a.x1 == b.x0 || b.x1 == a.x0);
    if (!stacked && !abreast) return false;
    a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    return true;
}

}  // namespace

// Frees one node at a time, since chained destructors would recurse as deep as the list is long.
CCompletedRegion::~CCompletedRegion() {
    while (pending_) pending_ = std::move(pending_->next);
}

Result CCompletedRegion::Add(const BandRect& rect) {
    const CScopedLock guard(lock_);
    if (current_.Empty() && rect.x0 == 0 && rect.y0 == 0) {
        current_ = rect;
    } else if (!MergeAdjacent(current_, rect)) {
        auto waiting = TryMake<Pending>();
        if (!waiting) return Result::NoMemory;
        waiting->rect = rect;
        // Neighbours are joined while they wait, as only a whole side can match later:
        // {0,16,32,32} and {32,16,64,32} become {0,16,64,32}, which then fits under {0,0,64,16}.
        MergePending(waiting->rect);
        waiting->next = std::move(pending_);
        pending_ = std::move(waiting);
    }
    MergePending(current_);
    return Result::Ok;
}

bool CCompletedRegion::GetCompleted(int width, BandRect& rows) {
    const CScopedLock guard(lock_);
    // With 16 rows reported and y1 at 48, the caller gets rows 16 to 48, and the next call starts
    // from 48.
    if (current_.x1 < width || current_.y1 <= reportedRows_) return false;
    rows = {current_.x0, std::exchange(reportedRows_, current_.y1), current_.x1, current_.y1};
    return true;
}

// Each merge may bring the rectangle up to one that it has passed already.
void CCompletedRegion::MergePending(BandRect& rect) {
    for (std::unique_ptr<Pending>* link = &pending_; *link;) {
        if (MergeAdjacent(rect, (*link)->rect)) {
            *link = std::move((*link)->next);
            link = &pending_;
        } else {
            link = &(*link)->next;
        }
    }
}

}  // namespace vexa
