#include "level/LevelManager.h"

#include "platform/core/registry.h"

REGISTER_COMPONENT(LevelManager);

void LevelManager::Fields(platform::FieldVisitor& f) { f("showerConfetti", showerConfetti); }
