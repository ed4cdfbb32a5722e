#pragma once

#include "engine/component.h"

// Counts one app start; lives in the start scene, which runs once per start.
class AppOpenData : public kv::Component {
 public:
  static constexpr const char* kStartups = "startups";
  static void CountAppStart();

 protected:
  void on_enable() override;

 private:
  bool counted_ = false;
};
