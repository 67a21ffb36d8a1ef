/*
 * Registers EnemyPlacer with the component registry; the class adds no behaviour.
 */
#include "level/EnemyPlacer.h"

#include "platform/core/registry.h"

REGISTER_COMPONENT(EnemyPlacer);
