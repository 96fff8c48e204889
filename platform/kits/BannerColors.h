#pragma once

#include "platform/graphics/Color.h"
#include "platform/kits/BannerStyle.h"

namespace kits {

// Background colour of a banner per style. A banner made with no colours uses these; a caller that
// wants its own palette derives and overrides `color`.
class BannerColors {
public:
    virtual ~BannerColors() = default;
    virtual graphics::Color color(BannerStyle style) const;

    static graphics::Color defaultColor(BannerStyle style);
};

} // namespace kits
