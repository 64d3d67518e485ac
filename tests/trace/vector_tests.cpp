#include <gtest/gtest.h>

#include "trace/vector.h"
