#pragma once
// The page's local storage (window.localStorage) as a StringStorage. Web build only: the
// definition is in browser_storage_web.cpp over browser_storage_web.js.
#include <memory>

#include "platform/store/string_storage.h"

namespace platform {

// Never null. When the page has no usable local storage (blocked by the browser's settings,
// absent in a worker), every call fails with the browser's reason.
std::unique_ptr<StringStorage> OpenBrowserStorage();

}  // namespace platform
