#pragma once

class Projectile_Weapon_BallBouncer;

// The brick breaker as a bouncing ball meets it. The mode that lays out
// bricks answers this; a ball that finds it current plays the brick
// breaker's way (a lower middle line, a smaller, faster ball that leaves at
// a wider angle) and, while it may hit, runs these two steps every frame.
class BallCourt {
 public:
  virtual ~BallCourt() = default;

  // For every brick that exists and is not disabled, in list order: when
  // the brick meets the ball's box and direction, the ball bounces off it
  // (Projectile_Weapon_BallBouncer::BounceOffBrick, then PushOut against
  // the brick's edge on the side the ball now leaves by), the brick takes
  // its hit given the ball's previousBrick, and becomes that previousBrick.
  virtual void BrickStep(Projectile_Weapon_BallBouncer& ball) = 0;
  // Every collectable of the court tests the ball's box.
  virtual void CollectableStep(Projectile_Weapon_BallBouncer& ball) = 0;
};
