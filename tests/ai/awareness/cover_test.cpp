// placeholder until the cover tests are written
#include "awareness_support.h"
