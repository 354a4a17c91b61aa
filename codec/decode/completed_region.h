// Follows which rows are finished while bands complete out of order, for a caller that shows an image as it arrives.

#pragma once

#include <memory>

#include "codec/band_plan.h"
#include "codec/os/os.h"

namespace vexa {

class CCompletedRegion {
public:
    ~CCompletedRegion();

    Result Add(const BandRect& rect);

    // Gives the full-width rows that have been finished since the last call, if there are any.
    bool GetCompleted(int width, BandRect& rows);

private:
    struct Pending {
        BandRect rect;
        std::unique_ptr<Pending> next;
    };

    void MergePending(BandRect& rect);

    Lock lock_;
    BandRect current_;  // Grows from the image's origin.
    int reportedRows_ = 0;
    std::unique_ptr<Pending> pending_;
};

}  // namespace vexa
