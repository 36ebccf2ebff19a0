// KelLayout: page-layout display and editing for a host's view.
// Include this header and link the kellayout library.
#pragma once

#include "kel/KelLayoutDraw.h"
#include "kel/KelPlatform.h"
#include "kel/KelRecords.h"
