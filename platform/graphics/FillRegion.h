#pragma once

namespace graphics {

// A size in device pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// How a view shows a picture: aspect fill covers the view with it, aspect fit shows all of it inside.
enum class Fitting { aspectFill, aspectFit };

/*
 * What a view that shows a picture in aspect-fill mode, clipped to its bounds, actually puts on screen:
 * the picture is scaled to cover the view and centred, so only a centred part of it with the view's
 * aspect is seen, at the view's resolution. Decoding just that part at just that resolution is what
 * lets a page of any size cost no more memory than the screen it fills, and the part drawn with
 * aspect fill looks as the whole picture did. In aspect-fit mode the part is the whole picture, at the
 * largest size that fits the view.
 *
 * The part is whole source pixels, centred; the output is never larger than the part (a small picture
 * is not enlarged here, the view does that as before). A view without pixels asks for the whole picture.
 */
struct FillRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    PixelSize output;

    static FillRegion of(PixelSize source, PixelSize view, Fitting fitting = Fitting::aspectFill);
    bool isWholeOf(PixelSize source) const
    {
        return x == 0 && y == 0 && width == source.width && height == source.height;
    }
    bool isReduced() const { return output.width < width || output.height < height; }
};

} // namespace graphics
