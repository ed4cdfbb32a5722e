#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv::app {

// The content files the game cannot play without, relative to the content
// folder. Folders that the readers scan (sprites, sounds, animations,
// projectiles) would otherwise let a missing file pass unnoticed: a ship
// without its sprite, a hit without its sound.
const std::vector<std::string>& required_content_files();

// One line for each required file that is missing or not a readable file,
// naming it; empty when all are there.
std::vector<std::string> check_content_files(const std::filesystem::path& content_dir);

}  // namespace kv::app
