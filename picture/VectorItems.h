// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a picture keeps of its curves besides their pixels, so that it can
// be saved as vectors: an item that replays the pixels its drawing wrote,
// step by step, with the unrounded point of each. The bitmap holds the
// items; whoever draws implements them.

#include <cstdint>
#include <memory>
#include <string>

#include "Geometry.h"

// One step that wrote a pixel.
struct TPlottedStep {
    // The pixel, as the drawing wrote it (32-bit coordinates, wrapped).
    std::int32_t X = 0, Y = 0;
    // The unrounded point's distance from the pixel's own coordinate,
    // -0.5 ... 0.5 per axis: the point lies at X + 0.5 + OffsetX, inside the
    // pixel's square from (X, Y) to (X + 1, Y + 1).
    double OffsetX = 0, OffsetY = 0;
    std::uint32_t Word = 0;  // the pixel word written, 0xFFRRGGBB
};

class TPlottedStepSink {
public:
    virtual ~TPlottedStepSink() = default;
    virtual void Step(const TPlottedStep& step) = 0;
    // True where a step outside `region` only breaks the line, and a break
    // after a break changes nothing: a replay may then leave out the
    // stretches that cannot reach it. False (the default): every step is
    // wanted.
    virtual bool Region(TRect& region) const
    {
        (void)region;
        return false;
    }
};

// The pixels a drawing wrote, replayed rather than stored: an item keeps
// what the drawing needs to be walked again, never the points.
class TVectorItem {
public:
    virtual ~TVectorItem() = default;
    // Every step of the item that wrote a pixel, in step order.
    virtual void Replay(TPlottedStepSink& sink) const = 0;
    // For an item that is still being drawn: ends this item at the steps
    // drawn so far and returns an item for the steps still to come, so that
    // what happens to the picture in the middle of a drawing applies to the
    // steps drawn before it only. nullptr once the drawing has ended.
    virtual std::shared_ptr<TVectorItem> Continuation() = 0;
    // The item holds no step, and will hold none: it ended before its first.
    virtual bool Empty() const = 0;
    // The drawing the item is a part of: the parts that the picture's
    // changes cut one drawing into all answer the same.
    virtual const void* Drawing() const = 0;
    // What the drawing is, from this part's first step to the last step
    // drawn, as the name of its layer in a vector file shows it.
    virtual std::string Label() const = 0;
};

// An entry of a picture kept as vectors: a fill of Clip with Word, or the
// part of an item (Item set) that is seen in Clip.
struct TVectorEntry {
    TRect Clip;
    std::uint32_t Word = 0;
    std::shared_ptr<TVectorItem> Item;
};
