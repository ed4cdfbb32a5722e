#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"

namespace kv {
class Text;
}

// The campaign's information window: matches played and the furthest boss.
class BossFightInfo : public kv::Component {
 public:
  kv::Ref<kv::Text> matchesPlayedText;
  kv::Ref<kv::Text> recordText;

  void Open();

  // The furthest boss beaten, as the record line shows it ("-" for none).
  static std::string Record();
};

// One record line of the statistics screen: the campaign's furthest level
// (stat 0) or the endless record (any other stat).
class Stats_BF_Endless : public kv::Component {
 public:
  int stat = 0;
  kv::Ref<kv::Text> recordText;

  void Refresh();

  static std::string CampaignRecord();

 protected:
  void on_enable() override { Refresh(); }
};
