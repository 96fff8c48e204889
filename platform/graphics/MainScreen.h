#pragma once

namespace graphics {

// Pixels per point of the main screen: what an image context of scale 0 uses. The phone profile's 3 by
// default; the front end or a test may set another.
double mainScreenScale();
void setMainScreenScale(double scale);

} // namespace graphics
