/*
 * Registers Obstacle and exposes chance, but not the computed weight, as a field.
 */
#include "level/Obstacle.h"

#include "platform/core/fields.h"
#include "platform/core/registry.h"

REGISTER_COMPONENT(Obstacle);

void Obstacle::Fields(platform::FieldVisitor& f) { f("chance", chance); }
