// SPDX-License-Identifier: MIT
#include "lane_probes.h"

// Read before the unit begins, so that their inline functions keep the
// instruction set every caller has.
#include "trace/hit_record.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/plane_test.h"
#include "trace/kernels/sphere_test.h"

AVX512_UNIT
#include "lane_probe_forms.h"

KindProbes eight_lane_probes()
{
    return probes_of<EightLanes>();
}
END_UNIT
