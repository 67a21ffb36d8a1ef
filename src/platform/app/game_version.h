#pragma once
// The commit the game was built from, stamped by the build ("unknown" outside a git checkout;
// "-dirty" when the working tree had changes). A replay carries it.
namespace platform {

const char* GameVersion();

}  // namespace platform
