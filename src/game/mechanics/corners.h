// The four corner triggers of a parking bay. Each class owns one class-wide flag.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class P1 : public engine::Component {
 public:
  static bool parking1;
  static void reflect(engine::ClassBuilder<P1>& c);
};

class P2 : public engine::Component {
 public:
  static bool parking2;
  static void reflect(engine::ClassBuilder<P2>& c);
};

class P3 : public engine::Component {
 public:
  static bool parking3;
  static void reflect(engine::ClassBuilder<P3>& c);
};

class P4 : public engine::Component {
 public:
  static bool parking4;
  static void reflect(engine::ClassBuilder<P4>& c);
};

}  // namespace game
