/*
 * Builds both players' life icons and their background slots from templates, then switches single
 * icons off and on as lives go and return. The count is not stored: it is the number of icons in a
 * row whose Life is active, so a lost icon stays in its row and can be revived. SetLives clears
 * the rows before it fills them, and the images it makes are registered with the interface manager
 * until RemoveLives withdraws them.
 */
#include "players/LifeManager.h"

#include "core/GameModeManager.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/world.h"
#include "players/Life.h"
#include "players/PlayerInterfaceManager.h"

namespace {

void CollectImages(kv::GameObject* object, std::vector<kv::Image*>& images) {
  if (object == nullptr) return;
  if (auto* image = object->get_component<kv::Image>()) images.push_back(image);
}

// The icon and its children 0 (detail) and 1 (shadow).
void CollectIconImages(kv::GameObject* icon, std::vector<kv::Image*>& images) {
  CollectImages(icon, images);
  for (std::size_t i = 0; i < 2 && i < icon->child_count(); ++i) CollectImages(icon->child(i), images);
}

}  // namespace

void LifeManager::RemoveLives() {
  std::vector<kv::Image*> images;
  // Objects are gathered first, because set_parent below takes them out of the very rows these
  // loops walk.
  std::vector<kv::GameObject*> doomed;
  for (kv::GameObject* row : {redLives.get(), blueLives.get()}) {
    if (row == nullptr) continue;
    for (kv::GameObject* icon : row->children()) {
      CollectIconImages(icon, images);
      doomed.push_back(icon);
    }
  }
  for (kv::GameObject* row : {redLivesBackground.get(), blueLivesBackground.get()}) {
    if (row == nullptr) continue;
    for (kv::GameObject* slot : row->children()) {
      CollectImages(slot, images);
      doomed.push_back(slot);
    }
  }
  // The interface manager gives up the image pointers before their objects are destroyed, so it is
  // not left holding dead ones.
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->RemoveImages(images);
  // NOTE: taken out of their rows at once, so that counting and rebuilding
  // in this same frame see only the new icons; destruction follows at the
  // end of the frame.
  for (kv::GameObject* object : doomed) {
    object->set_parent(nullptr);
    world().destroy(object);
  }
}

kv::GameObject* LifeManager::AddIcon(kv::GameObject* row, const std::string& sprite, kv::Color shadow,
                                     std::vector<kv::Image*>& images) {
  if (row == nullptr) return nullptr;
  kv::GameObject* icon = world().instantiate(lifeTemplate, row);
  if (icon == nullptr) return nullptr;
  // Each new icon goes to the front, so the last one made is the first that LoseLife finds.
  icon->set_sibling_index(0);
  if (auto* image = icon->get_component<kv::Image>()) image->sprite = sprite;
  if (icon->child_count() > 1) {
    if (auto* image = icon->child(1)->get_component<kv::Image>()) image->color = shadow;
  }
  CollectIconImages(icon, images);
  return icon;
}

kv::GameObject* LifeManager::AddSlot(kv::GameObject* row, kv::Color color, std::vector<kv::Image*>& images) {
  if (row == nullptr) return nullptr;
  kv::GameObject* slot = world().instantiate(lifeBackgroundTemplate, row);
  if (slot == nullptr) return nullptr;
  if (auto* image = slot->get_component<kv::Image>()) image->color = color;
  CollectImages(slot, images);
  return slot;
}

void LifeManager::SetLives(int lives, bool isShared) {
  RemoveLives();
  std::vector<kv::Image*> images;
  for (int i = 1; i <= lives; ++i) {
    AddIcon(redLives.get(), isShared ? sharedSprite : redSprite, isShared ? blueShadowColor : redShadowColor, images);
    AddIcon(blueLives.get(), isShared ? sharedSprite : blueSprite, blueShadowColor, images);
    AddSlot(redLivesBackground.get(), redLifeBackgroundColor, images);
    AddSlot(blueLivesBackground.get(), blueLifeBackgroundColor, images);
  }
  // This has to follow the building loop, where assigning shadow and slot colours would overwrite
  // the zero alpha.
  for (kv::Image* image : images) image->color.a = 0.0f;
  if (PlayerInterfaceManager* ui = PlayerInterfaceManager::Instance()) ui->AddImages(images);
}

int LifeManager::GetLives(bool isRed) const {
  const kv::GameObject* row = (isRed ? redLives : blueLives).get();
  if (row == nullptr) return 0;
  int count = 0;
  for (const kv::GameObject* icon : row->children())
    if (const Life* life = icon->get_component<Life>(); life != nullptr && life->isActive) ++count;
  return count;
}

void LifeManager::LoseLife(bool isRed) {
  // Covers a missing row too, since GetLives returns 0 for it.
  if (GetLives(isRed) < 1) return;
  kv::GameObject* row = (isRed ? redLives : blueLives).get();
  for (kv::GameObject* icon : row->children()) {
    if (Life* life = icon->get_component<Life>(); life != nullptr && life->isActive) {
      life->LifeLost();
      return;
    }
  }
}

void LifeManager::ReceiveLife(bool isRed) {
  kv::GameObject* row = (isRed ? redLives : blueLives).get();
  // Lost icons still count as children, so the row's size is the upper limit: with three icons, a
  // fourth life is ignored.
  if (row == nullptr || GetLives(isRed) >= static_cast<int>(row->child_count())) return;
  const auto& icons = row->children();
  // Searched from the back, opposite to LoseLife, to keep the active icons together at the end.
  // After two losses out of three, icons 0 and 1 are off; this revives 1, leaving 1 and 2 active.
  for (auto it = icons.rbegin(); it != icons.rend(); ++it) {
    if (Life* life = (*it)->get_component<Life>(); life != nullptr && !life->isActive) {
      life->LifeReceived();
      return;
    }
  }
}

void LifeManager::LoseSharedLife() {
  LoseLife(true);
  LoseLife(false);
}

void LifeManager::ReceiveSharedLife() {
  ReceiveLife(true);
  ReceiveLife(false);
}

void LifeManager::Test() { SetLives(3, false); }

void LifeManager::Test2() {
  if (GameMode* mode = GameModeManager::Current()) mode->SetSharedLife();
}

void LifeManager::ShowLives() {}
