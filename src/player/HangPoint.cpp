/*
 * Registers HangPoint and exposes its isUse flag as a field.
 */
#include "player/HangPoint.h"

#include "platform/core/fields.h"
#include "platform/core/registry.h"

REGISTER_COMPONENT(HangPoint);

void HangPoint::Fields(platform::FieldVisitor& f) { f("isUse", isUse); }
