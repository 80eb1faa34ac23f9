/*
 * Turns the trigger and collision callbacks of its object into info lines in the world's log, each
 * kind behind its own switch.
 */
#include "engine/physics/contact_log.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

void ContactLog::reflect(ClassBuilder<ContactLog>& c) {
  c.field("triggers", &ContactLog::triggers).field("collisions", &ContactLog::collisions);
}

void ContactLog::onTriggerEnter(const TriggerContact& contact) {
  // The switch is read on each event, so a change applies from the next one.
  if (!triggers) return;
  world().log().info(gameObject().path() + " entered by " + contact.collider->path() + " (" +
                     contact.collider->tag() + ")");
}

void ContactLog::onCollisionEnter(const Collision& collision) {
  if (!collisions) return;
  world().log().info(gameObject().path() + " hit " + collision.other->path());
}

}  // namespace engine
