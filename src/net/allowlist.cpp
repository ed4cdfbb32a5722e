/*
 * Two constant tables hold the permitted object templates and remote calls, and the functions
 * search them from front to back. A call passes only when its name is listed and its arguments
 * agree in number and type. The tables never change at run time, so lookups need no lock.
 */
#include "net/allowlist.h"

#include <algorithm>
#include <array>

namespace kv::net {
namespace {

using T = RpcArgType;

// Neither member owns its data: they refer to literals and to the static arrays below, so the
// views handed out stay valid for the whole run.
struct Method {
  std::string_view name;
  std::span<const RpcArgType> args;
};

// The element type is spelled out because an empty list gives the compiler nothing to deduce it
// from.
constexpr std::array<RpcArgType, 0> kNone{};
constexpr std::array kInt{T::Int};
constexpr std::array kBool{T::Bool};
constexpr std::array kIntBool{T::Int, T::Bool};
constexpr std::array kIntInt{T::Int, T::Int};
constexpr std::array kFloatBool{T::Float, T::Bool};
constexpr std::array kIntIntInt{T::Int, T::Int, T::Int};
constexpr std::array kBoolIntInt{T::Bool, T::Int, T::Int};

// The game's complete table of remote calls.
constexpr std::array<Method, 15> kMethods{{
    {"StartGame_Other", kInt},
    {"Ready_Other", kNone},
    {"StartGame_All", kNone},
    {"StartGame_All_VS", kNone},
    {"SelectedWeapon_Other", kIntBool},
    {"ShootVS_Other", kBool},
    {"ProjectileHitMe_Other", kIntInt},
    {"ProjectileHitBoss_Other", kIntInt},
    {"PlayerDestroyedBoss_Other", kInt},
    {"ReceiveLife_Other", kNone},
    {"SpawnBonusLife_Others", kFloatBool},
    {"SetBoss_Other", kIntIntInt},
    {"Shoot_Other", kInt},
    {"StopShoot_Other", kNone},
    // The host's word on how an online versus match ended, with both ships'
    // lives: a double knock-out, or a hit counted on one device after the
    // other had ended, would otherwise leave the two devices disagreeing.
    {"VersusOver_Other", kBoolIntInt},
}};

constexpr std::array<std::string_view, 13> kTemplates{
    "PlayerManager",  "Player Red Online", "Player Blue Online", "Boss Online 1",
    "Boss Online 2",  "Boss Online 3",     "Boss Online 4",      "Boss Online 5",
    "Boss Online 6",  "Boss Online 7",     "Boss Online 8",      "Boss Online 9",
    "Boss Online 10",
};

}  // namespace

bool is_allowed_template(std::string_view name) {
  return std::find(kTemplates.begin(), kTemplates.end(), name) != kTemplates.end();
}

// A method without arguments yields an empty span, an unknown one yields nullopt, so callers must
// test for presence and not for size.
std::optional<std::span<const RpcArgType>> method_signature(std::string_view method) {
  for (const Method& m : kMethods) {
    if (m.name == method) return m.args;
  }
  return std::nullopt;
}

bool matches_signature(std::string_view method, std::span<const RpcArg> args) {
  const auto signature = method_signature(method);
  // Equal sizes are established first, which keeps the indexing below in range. Types are not
  // converted: Int, Bool does not pass for a method listed with Float, Bool.
  if (!signature || signature->size() != args.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (type_of(args[i]) != (*signature)[i]) return false;
  }
  return true;
}

std::vector<std::string_view> allowed_templates() { return {kTemplates.begin(), kTemplates.end()}; }

std::vector<std::string_view> allowed_methods() {
  std::vector<std::string_view> names;
  for (const Method& m : kMethods) names.push_back(m.name);
  return names;
}

}  // namespace kv::net
