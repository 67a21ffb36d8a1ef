/*
 * Hands the command line to platform::RunApp and returns its result as the exit code.
 */
#include "platform/app/app.h"

int main(int argc, char** argv) { return platform::RunApp(argc, argv); }
