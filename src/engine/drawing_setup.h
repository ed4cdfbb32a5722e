#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv {

class World;

// Gives a world what drawing and interaction need: the Renderer with the
// atlas packed from `data_dir`/sprites, the Input service, and the
// AnimationLibrary with the clips of `data_dir`/animations. Services already
// present are kept (an atlas already set is not replaced). Returns the
// content errors, each naming its file; empty when everything loaded. The
// app stops with status 2 on errors; tests may carry on.
std::vector<std::string> install_drawing(World& world, const std::filesystem::path& data_dir);

}  // namespace kv
