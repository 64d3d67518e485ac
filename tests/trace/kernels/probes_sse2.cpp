// SPDX-License-Identifier: MIT
#include "lane_probes.h"

#include "lane_probe_forms.h"

KindProbes two_lane_probes()
{
    return probes_of<TwoLanes>();
}

namespace {

struct ForgetfulLanes : TwoLanes {
    // The first mask is dropped, so a lane set only there is lost: 01 and 10 give 10.
    static Mask either(Mask, Mask b) { return b; }
};

}  // namespace

KindProbes two_lane_probes_with_a_wrong_predicate()
{
    return probes_of<ForgetfulLanes>();
}
