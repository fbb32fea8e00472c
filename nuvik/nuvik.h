#pragma once

// The library of the NUVIK family in one include: the databank store (Data),
// its health check, the interface files (File), the STATUS client (STATUS), the diagnostic logs
// (Logs), and what the library needs of the program: its error type, the
// clock and the window-system hooks.
#include "databank/Data.h"
#include "databank/Health.h"
#include "interface/File.h"
#include "logs/Logs.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Hooks.h"
#include "status/Status.h"
