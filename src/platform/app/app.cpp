#include "platform/app/app.h"
namespace platform {
int RunApp(int, char**) { return 0; }
}
