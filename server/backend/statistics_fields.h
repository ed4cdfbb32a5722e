#pragma once
// The integer fields of the full statistics upload, in the order the game
// sends them ("tag" and "ver" come first and are texts).
#include <string>
#include <vector>

namespace kv::backend {

const std::vector<std::string>& statistics_fields();
bool is_statistics_field(const std::string& name);

}  // namespace kv::backend
