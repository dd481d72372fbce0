#pragma once
#include "engine/base/bounds.h"
