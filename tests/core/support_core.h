// Shared by the synthesis tests: the process's one engine.
#pragma once

#include "engine/xfft.h"

CXFFT& SynthesisEngine();
