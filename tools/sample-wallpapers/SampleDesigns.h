#pragma once

#include "tools/sample-wallpapers/Canvas.h"
#include "tools/sample-wallpapers/Random.h"

// The twelve procedural pictures of the sample set. Each paints the whole canvas from its random
// generator alone, so a design redrawn with the same seed gives the same pixels.
namespace samplewallpapers::designs {

void dawnMountains(Canvas& canvas, Random& random);
void oceanWaves(Canvas& canvas, Random& random);
void bokeh(Canvas& canvas, Random& random);
void nightSky(Canvas& canvas, Random& random);
void aurora(Canvas& canvas, Random& random);
void rings(Canvas& canvas, Random& random);
void clouds(Canvas& canvas, Random& random);
void pastelGeometry(Canvas& canvas, Random& random);
void dunes(Canvas& canvas, Random& random);
void goldBadge(Canvas& canvas, Random& random);
void forestMist(Canvas& canvas, Random& random);
void neonGrid(Canvas& canvas, Random& random);

} // namespace samplewallpapers::designs
