// The whole drawing and windowing layer in one include.
#pragma once

#include "KelAfx.h"
#include "KelGdi.h"
#include "KelTypes.h"
#include "KelUser.h"
