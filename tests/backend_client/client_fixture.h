/*
 * Builds a small scene around the backend client and replaces its network with a scripted backend.
 * A test first sets stored preferences, then calls Build and steps the world; requests wait in the
 * fake until the test answers or fails them, and the tests step one more frame before checking the
 * result. Log lines, warnings and daily resets are collected in members for the checks.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/DatabaseManager.h"
#include "backend/LeaderboardManager.h"
#include "backend/LeaderboardPlayer.h"
#include "backend/LeaderboardWeeklyManager.h"
#include "backend/PlayerNameSettingManager.h"
#include "backend/WeeklyReward.h"
#include "core/Prefs.h"
#include "economy/TicketManager.h"
#include "engine/log.h"
#include "engine/world.h"
#include "fake_backend.h"

// A headless main scene with the backend client, its indicators and the
// screens it talks to, on a scripted backend.
class ClientFixture : public ::testing::Test {
 protected:
  // The scope and the fake backend both need the world, which is declared first and so is
  // constructed before them and destroyed after them.
  ClientFixture() : scope_(world), backend(InstallFakeBackend(world)) {
    previousSink_ = kv::set_log_sink([this](kv::LogLevel, std::string_view text) { log.emplace_back(text); });
  }
  // The sink captures this fixture, so it must be replaced before the members, and with them the
  // log, are destroyed.
  ~ClientFixture() override { kv::set_log_sink(previousSink_); }

  kv::GameObject* Object(const char* name, kv::GameObject* parent = nullptr) {
    return world.create_object(name, parent);
  }

  // Builds the scene; the chain starts in the first frame.
  void Build() {
    kv::World::BuildScope build(world);
    tickets = Object("Tickets")->add_component<TicketManager>();
    kv::GameObject* menu = Object("Menu");
    connection = Object("Connection", menu);
    noConnection = Object("NoConnection", menu);
    onlyName = Object("OnlyName", menu);
    nameConnection = Object("Name_Connection", menu);
    nameLabel = Object("Name", menu)->add_component<kv::Text>();

    names = Object("Names", menu)->add_component<PlayerNameSettingManager>();
    names->normalGroup = Object("Normal", menu);
    names->changedNameGroup = Object("Changed", menu);
    names->alreadyInUse = Object("InUse", menu);
    names->available = Object("Available", menu);

    reward = Object("WeeklyReward", menu)->add_component<WeeklyReward>();
    reward->ticketAmountText = Object("Amount", &reward->game_object())->add_component<kv::Text>();
    // Starts hidden, so that IsOpen later shows whether an answer opened the window.
    reward->game_object().set_active(false);

    db = Object("Database")->add_component<DatabaseManager>();
    db->Connection = connection;
    db->NoConnection = noConnection;
    db->OnlyName = onlyName;
    db->Name_Connection = nameConnection;
    db->playerName_Text = nameLabel;
    db->playerNameSettingManager = names;
    db->weeklyReward = reward;
    db->dailyTicket = [this] { ++dailyResets; };
    db->warning = [this](const std::string& message) { warnings.push_back(message); };
    names->databaseManager = db;
  }

  void Step(float dt = 0.1f, int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(dt);
  }

  // Runs the chain to the online state with the given name.
  void GoOnline(const std::string& name = "Ada") {
    Step();
    backend.Reply("u_users.php", "OK");
    Step();
    backend.Reply("g_getname.php", name);
    Step();
  }

  bool Logged(const std::string& prefix) const {
    // Matches the start of a line only, so a test can leave out a changing tail.
    for (const auto& line : log)
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }

  kv::World world;
  kv::World::Scope scope_;
  FakeBackend& backend;
  std::vector<std::string> log;
  kv::LogSink previousSink_;

  TicketManager* tickets = nullptr;
  DatabaseManager* db = nullptr;
  PlayerNameSettingManager* names = nullptr;
  WeeklyReward* reward = nullptr;
  kv::GameObject *connection = nullptr, *noConnection = nullptr, *onlyName = nullptr, *nameConnection = nullptr;
  kv::Text* nameLabel = nullptr;
  int dailyResets = 0;
  std::vector<std::string> warnings;
};
