#pragma once

namespace kv {

class World;

// A small scene that exercises the drawing layer: atlas sprites, text, a
// button with a click counter and press tint, a looping pulse animation and
// a particle burst every second, on the game's navy field. Builds into the
// current scene of `world` (call inside a scene builder or before the first
// frame). Installs the Renderer, Input and AnimationLibrary services if
// missing and loads data/animations for the pulse.
void build_placeholder_scene(World& world);

}  // namespace kv
