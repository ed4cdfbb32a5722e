#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio_clip.h"

namespace kv {

// Every clip of the game, synthesized at start from data/music/*.json
// (tracker songs) and data/sounds/*.json (one-shots), each named after its
// file ("data/sounds/sfx_boss_hit.json" gives "sfx_boss_hit").
class SoundBank {
 public:
  // Reads and renders every file; throws SoundDataError naming the file and
  // JSON path of the first problem, or a missing folder. The files are
  // rendered on up to `threads` threads (0: as many as the machine has).
  static SoundBank load(const std::filesystem::path& data_dir,
                        unsigned threads = 0);

  // Replaces a clip of the same name.
  void add(AudioClip clip);
  // The clip, or null when there is none of that name.
  std::shared_ptr<const AudioClip> find(std::string_view name) const;
  std::vector<std::string> names() const;
  std::size_t size() const { return clips_.size(); }
  // Total length of every clip, in frames.
  std::size_t total_frames() const;

 private:
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
};

}  // namespace kv
