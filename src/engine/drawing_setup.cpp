/*
 * Fills in a world's renderer, input and animation services, loading sprites and clips only where
 * none are held yet. Atlas failures become strings in the returned list instead of exceptions, so
 * a bad atlas does not keep the animation clips from loading.
 */
#include "engine/drawing_setup.h"

#include <sstream>

#include "engine/animation_clip.h"
#include "engine/draw_list.h"
#include "engine/input.h"
#include "engine/sprite_atlas.h"
#include "engine/sprite_atlas_source.h"
#include "engine/world.h"

namespace kv {

std::vector<std::string> install_drawing(World& world, const std::filesystem::path& data_dir) {
  std::vector<std::string> errors;
  Renderer& renderer = Renderer::ensure(world);
  if (renderer.sprites() == nullptr) {
    try {
      renderer.own_sprites(std::make_unique<SpriteAtlasSource>(SpriteAtlas::load((data_dir / "sprites").string())));
    } catch (const SpriteError& e) {
      for (const SpriteIssue& issue : e.issues()) errors.push_back(issue.describe());
      // An error without issues still needs a line, or the caller would take the empty list for
      // success.
      if (e.issues().empty()) errors.push_back(e.what());
    } catch (const std::exception& e) {
      errors.push_back((data_dir / "sprites").string() + ": " + e.what());
    }
  }
  Input::ensure(world);
  AnimationLibrary& library = AnimationLibrary::ensure(world);
  if (library.size() == 0) {
    std::vector<std::string> clip_errors = library.load_directory(data_dir / "animations");
    errors.insert(errors.end(), clip_errors.begin(), clip_errors.end());
  }
  return errors;
}

}  // namespace kv
