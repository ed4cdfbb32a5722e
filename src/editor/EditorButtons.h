/*
 * Plain string constants without any include, so code that presses the editor's buttons can name
 * them without pulling in the editor's own headers.
 */
#pragma once

// Object names of the editor screen's buttons and grid (what a bot or a
// test presses).
namespace editor_buttons {
// Make and Remake stand for the same purchase: SpaceshipCreation shows the first until a token has
// been used and the second from then on.
inline constexpr const char* kMake = "Make Spaceship";
inline constexpr const char* kRemake = "Remake Spaceship";
inline constexpr const char* kBuyYes = "Creation Buy Yes";
inline constexpr const char* kBuyNo = "Creation Buy No";
inline constexpr const char* kDraw = "Tool Draw";
inline constexpr const char* kErase = "Tool Erase";
inline constexpr const char* kCheck = "Tool Check";
inline constexpr const char* kCheckClose = "Check Close";
inline constexpr const char* kDestroy = "Tool Destroy";
inline constexpr const char* kDestroyYes = "Creation Destroy Yes";
inline constexpr const char* kDestroyNo = "Creation Destroy No";
inline constexpr const char* kFinish = "Tool Finish";
inline constexpr const char* kFinishYes = "Creation Finish Yes";
inline constexpr const char* kFinishNo = "Creation Finish No";
inline constexpr const char* kUpgradeSpeed = "Upgrade Speed";
inline constexpr const char* kUpgradeSize = "Upgrade Size";
// One pair of answers serves both upgrades; the editor remembers which stat was asked for.
inline constexpr const char* kUpgradeYes = "Creation Upgrade Yes";
inline constexpr const char* kUpgradeNo = "Creation Upgrade No";
inline constexpr const char* kGrid = "Creation Grid";
}  // namespace editor_buttons
