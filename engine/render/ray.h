#pragma once
#include "engine/base/ray.h"
