/*
 * Keeps one process-wide bot factory pointer: a later registration replaces an earlier one, and
 * with none MakeBot gives null.
 */
#include "platform/app/bot_hook.h"

namespace platform {
namespace {
BotFactory& Factory() {
    static BotFactory factory = nullptr;
    return factory;
}
}  // namespace

void SetBotFactory(BotFactory factory) { Factory() = factory; }

std::unique_ptr<InputSource> MakeBot(const BotOptions& options) { return Factory() ? Factory()(options) : nullptr; }

}  // namespace platform
