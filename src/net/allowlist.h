#pragma once
// What korvane-rooms relays: the game's networked object templates and its
// remote calls with their argument lists. Anything else is a breach of the
// rules and costs the sender its connection.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "net/room_types.h"

namespace kv::net {

bool is_allowed_template(std::string_view name);

// The argument types of an allowed method, or nothing for a method that is not
// on the list.
std::optional<std::span<const RpcArgType>> method_signature(std::string_view method);

// True when args match the signature of method exactly (count and types).
bool matches_signature(std::string_view method, std::span<const RpcArg> args);

std::vector<std::string_view> allowed_templates();
std::vector<std::string_view> allowed_methods();

}  // namespace kv::net
