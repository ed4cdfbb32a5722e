// scene-shots: builds the game's scenes headless, follows a short script of
// presses and frames, and writes pictures and outlines of the object tree,
// so a change to a screen can be looked at, or compared with the one before,
// without a window.
//
//   scene-shots --out DIR [--bot PLAYERS:DIFFICULTY] [--seed N] COMMAND...
//     step:N          run N frames of 1/60 s
//     press:NAME      click the active button of that name
//     dismiss:NAME    click it if it is active (a notice that may have popped up)
//     key:NAME        tap a key ("Escape", "Left", "1", ...) over one frame and the next
//     until:NAME:MAX  run frames until an object of that name is active (at most MAX)
//     show:NAME       make the object of that name active (screens a server opens)
//     weapon:ID       hand weapon ID to both ships (before their Ready)
//     ship:ID         fly ship ID on both sides (before their Ready)
//     background:ID   show background ID
//     shot:FILE       write the frame as DIR/FILE (.png)
//     tree:FILE       write the active and inactive objects as DIR/FILE
//     order:FILE      write every object and its components in the order they were made
//
// The backend is offline: every request fails in the next frame, so two runs
// of one script give the same pictures.
#include <cxxabi.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "backend/BackendTransport.h"
#include "bot/Autoplay.h"
#include "engine/button.h"
#include "engine/device_service.h"
#include "engine/drawing_setup.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/sdl/front_end.h"
#include "engine/sprite_renderer.h"
#include "engine/store.h"
#include "engine/store_service.h"
#include "engine/text.h"
#include "engine/input.h"
#include "engine/world.h"
#include "scenes/game_scenes.h"
#include "shell/Manager.h"
#include "economy/BackgroundManager.h"
#include "economy/SpaceshipManager.h"
#include "weapons/WeaponManager.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class OfflineTransport : public BackendTransport {
 public:
  RequestId Post(const std::string&, const Fields&, Callback done) override {
    pending_.push_back({++next_, std::move(done)});
    return next_;
  }
  bool Cancel(RequestId id) override {
    for (auto& p : pending_)
      if (p.id == id && p.done) {
        p.done = nullptr;
        return true;
      }
    return false;
  }
  void poll(kv::World&) override {
    std::vector<Pending> due;
    due.swap(pending_);
    for (auto& p : due)
      if (p.done) p.done({false, "", "offline"});
  }

 private:
  struct Pending {
    RequestId id;
    Callback done;
  };
  std::vector<Pending> pending_;
  RequestId next_ = 0;
};

std::string TypeName(const kv::Component& c) {
  int status = 0;
  const char* raw = typeid(c).name();
  char* name = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string out = status == 0 && name != nullptr ? name : raw;
  std::free(name);
  return out;
}

std::string Num(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v + 0.0f);  // no "-0.00"
  return buffer;
}

std::string Hex(const kv::Color& c) {
  char buffer[16];
  auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buffer;
}

void Tree(std::ostream& out, const kv::GameObject& o, int depth) {
  const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
  const glm::vec3 p = o.transform().local_position();
  const glm::vec3 e = o.transform().local_euler();
  const glm::vec3 s = o.transform().local_scale();
  out << pad << '"' << o.name() << '"' << (o.active_self() ? "" : " (off)") << (o.tag().empty() ? "" : " #" + o.tag())
      << " at " << Num(p.x) << ',' << Num(p.y);
  if (e.z != 0.0f) out << " turn " << Num(e.z);
  if (s != glm::vec3(1.0f)) out << " scale " << Num(s.x) << ',' << Num(s.y);
  out << '\n';
  for (const auto& c : o.components()) {
    out << pad << "  + " << TypeName(*c);
    if (const auto* d = dynamic_cast<const kv::Drawable*>(c.get()))
      out << " layer " << d->sorting_layer << '/' << d->order_in_layer << ' ' << Hex(d->color);
    if (const auto* i = dynamic_cast<const kv::Image*>(c.get()))
      out << " sprite '" << i->sprite << "' " << Num(i->size.x) << 'x' << Num(i->size.y) << (i->raycast_target ? " hit" : "");
    if (const auto* t = dynamic_cast<const kv::Text*>(c.get()))
      out << " '" << t->text << "' " << Num(t->font_size) << " outline " << Num(t->outline_width) << ' '
          << Hex(t->outline_color);
    if (const auto* r = dynamic_cast<const kv::SpriteRenderer*>(c.get())) out << " sprite '" << r->sprite << "'";
    out << '\n';
  }
  for (const kv::GameObject* child : o.children()) Tree(out, *child, depth + 1);
}

kv::GameObject* Find(kv::World& world, std::string_view name, bool activeOnly) {
  for (const auto& o : world.objects())
    if (o && o->name() == name && (!activeOnly || o->active_in_hierarchy())) return o.get();
  return nullptr;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "scene-shots: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = ".";
  std::string bot;
  unsigned long seed = 7;
  std::vector<std::string> script;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--out" || arg == "--bot" || arg == "--seed") && i + 1 >= argc) return Fail(arg + " needs a value");
    if (arg == "--out") out = argv[++i];
    else if (arg == "--bot") bot = argv[++i];
    else if (arg == "--seed") seed = std::strtoul(argv[++i], nullptr, 10);
    else script.push_back(arg);
  }
  std::filesystem::create_directories(out);
  const std::filesystem::path storeDir = std::filesystem::temp_directory_path() / ("scene_shots_" + std::to_string(::getpid()));
  std::filesystem::remove_all(storeDir);
  std::filesystem::create_directories(storeDir);

  int status = 0;
  {
    kv::World world;
    kv::World::Scope scope(world);
    world.random().set_seed(seed);
    kv::StoreOpenResult opened = kv::Store::open(storeDir / kv::Store::kFileName);
    if (!opened) return Fail(opened.error);
    world.add_service(std::make_unique<kv::StoreService>(std::move(opened.store)));
    world.add_service(std::make_unique<kv::DeviceService>(kv::Device("scene-shots")));
    BackendTransport::Install(world, std::make_unique<OfflineTransport>());
    for (const std::string& e : kv::install_drawing(world, KORVANE_DATA_DIR)) return Fail(e);
    Manager::RunOnStart(world);
    korvane::RegisterGameScenes(world, {});
    if (!bot.empty()) {
      // [MODE:]PLAYERS[:DIFFICULTY], the mode bossfight when left out.
      std::string mode = "bossfight";
      if (!bot.empty() && std::isalpha(static_cast<unsigned char>(bot[0]))) {
        const std::size_t end = bot.find(':');
        mode = bot.substr(0, end);
        bot = end == std::string::npos ? "1" : bot.substr(end + 1);
      }
      const std::size_t colon = bot.find(':');
      AutoplayConfig config;
      std::string why;
      if (!ParseAutoplay(mode, std::atoi(bot.substr(0, colon).c_str()),
                         colon == std::string::npos ? "normal" : bot.substr(colon + 1), "expert", &config, &why))
        return Fail(why);
      InstallAutoplay(world, config);
    }
    world.load_scene_now(0);
    world.step(kDt);

    for (const std::string& command : script) {
      const std::size_t colon = command.find(':');
      const std::string verb = command.substr(0, colon);
      const std::string arg = colon == std::string::npos ? "" : command.substr(colon + 1);
      if (verb == "step") {
        for (int f = std::atoi(arg.c_str()); f > 0; --f) world.step(kDt);
      } else if (verb == "press" || verb == "dismiss") {
        kv::GameObject* o = Find(world, arg, true);
        kv::Button* button = o != nullptr ? o->get_component<kv::Button>() : nullptr;
        if (button == nullptr && verb == "dismiss") continue;
        if (button == nullptr) return Fail("no active button \"" + arg + "\"");
        button->click();
        world.step(kDt);
      } else if (verb == "key") {
        const kv::Key key = kv::key_from_name(arg);
        if (key == kv::Key::Unknown) return Fail("no key \"" + arg + "\"");
        kv::Input::ensure(world).tap_key(key);
        world.step(kDt);
        world.step(kDt);
      } else if (verb == "until") {
        const std::size_t c = arg.rfind(':');
        const std::string name = arg.substr(0, c);
        long left = c == std::string::npos ? 36000 : std::atol(arg.c_str() + c + 1);
        while (Find(world, name, true) == nullptr && left-- > 0) world.step(kDt);
        if (Find(world, name, true) == nullptr) return Fail("\"" + name + "\" did not show");
      } else if (verb == "tap_until") {
        // tap_until:KEY:NAME taps KEY twice a second until NAME shows (a
        // player firing until the match is decided).
        const std::size_t c = arg.find(':');
        const kv::Key key = kv::key_from_name(arg.substr(0, c));
        const std::string name = c == std::string::npos ? "" : arg.substr(c + 1);
        if (key == kv::Key::Unknown || name.empty()) return Fail("tap_until needs KEY:NAME");
        for (long left = 36000; Find(world, name, true) == nullptr && left > 0; left -= 30) {
          kv::Input::ensure(world).tap_key(key);
          for (int f = 0; f < 30; ++f) world.step(kDt);
        }
        if (Find(world, name, true) == nullptr) return Fail("\"" + name + "\" did not show");
      } else if (verb == "show") {
        kv::GameObject* o = Find(world, arg, false);
        if (o == nullptr) return Fail("no object \"" + arg + "\"");
        o->set_active(true);
        world.step(kDt);
      } else if (verb == "weapon") {
        for (const char* ship : {"Player Red", "Player Blue"}) {
          kv::GameObject* o = Find(world, ship, false);
          WeaponManager* manager = o != nullptr ? o->get_component<WeaponManager>() : nullptr;
          if (manager == nullptr) return Fail(std::string("no weapons on \"") + ship + "\"");
          manager->SelectWeapon(std::atoi(arg.c_str()));
        }
      } else if (verb == "ship") {
        for (const char* name : {"Player Red", "Player Blue"}) {
          kv::GameObject* o = Find(world, name, false);
          SpaceshipManager* ships = o != nullptr ? o->get_component<SpaceshipManager>() : nullptr;
          if (ships == nullptr) return Fail(std::string("no ships on \"") + name + "\"");
          const int id = std::atoi(arg.c_str());
          ships->SelectSpaceship({id, 3, 3}, ships->activeBody);
        }
      } else if (verb == "background") {
        BackgroundManager* backgrounds = BackgroundManager::InstanceIn(world);
        if (backgrounds == nullptr) return Fail("no background manager");
        backgrounds->SelectByID(std::atoi(arg.c_str()));
      } else if (verb == "set") {
        // set:KEY=INT writes a stored key, as a past session would have.
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos) return Fail("set needs KEY=INT, not \"" + arg + "\"");
        kv::StoreService::Of(world).set_int(arg.substr(0, eq), std::atoi(arg.c_str() + eq + 1));
      } else if (verb == "shot") {
        std::string error;
        if (!kv::sdl::render_offscreen(world, (out / arg).string(), {}, &error)) return Fail(error);
      } else if (verb == "tree") {
        std::ofstream file(out / arg);
        for (const auto& o : world.objects())
          if (o && o->parent() == nullptr) Tree(file, *o, 0);
      } else if (verb == "order") {
        std::ofstream file(out / arg);
        for (const auto& o : world.objects()) {
          if (!o) continue;
          std::string path = o->name();
          for (const kv::GameObject* p = o->parent(); p != nullptr; p = p->parent()) path = p->name() + "/" + path;
          file << path << '\n';
          for (const auto& c : o->components()) file << "  + " << TypeName(*c) << '\n';
        }
      } else {
        return Fail("unknown command \"" + command + "\"");
      }
    }
  }
  std::filesystem::remove_all(storeDir);
  return status;
}
