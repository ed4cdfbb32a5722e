#pragma once

namespace kv {
class World;
}

namespace korvane {

// Scene 0: counts the app start and, at the first start with a player,
// asks for consent to personalised adverts before the main scene opens.
// Without a player to answer (`askConsent` false: a headless run), the step
// waits for a start that has one and the main scene opens at once.
void BuildStartScene(kv::World& world, bool askConsent);

}  // namespace korvane
