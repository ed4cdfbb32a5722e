#pragma once

namespace kv {
class World;
}

namespace kv::bench {

// 2,000 ship sprites at 2 units per pixel in four layers, in 40 groups of 50
// siblings, turned a little each so no two quads share a shape. Installs
// the drawing services from the source data folder; stops on content errors.
void populate_sprite_field(World& world);

}  // namespace kv::bench
