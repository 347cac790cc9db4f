// The checks of a short-time request made before any sound is read.
#include <cmath>

#include "core/stft_synthesis.h"
#include "core/value_checks.h"
#include "engine/stft.h"

// Setting faults are mapped first, so a bad length, hop, padding or parameter is reported before
// the SNR and overlap checks; Written here means every check passed.
StftStatus CheckStftParameters(const StftRequest& r)
{
    switch (CheckStftSettings(r)) {
    case StftSettingsFault::BadLength: return StftStatus::BadLength;
    case StftSettingsFault::BadHop: return StftStatus::BadHop;
    case StftSettingsFault::BadPadding: return StftStatus::BadPadding;
    case StftSettingsFault::BadParameter: return StftStatus::BadParameter;
    case StftSettingsFault::None: break;
    }
    if (r.snrDb && !IsSnrComputable(*r.snrDb))
        return StftStatus::BadSnr;
    // The negated comparison also turns a NaN overlap floor into NoOverlap.
    if (!(OverlapFloor(*SharedWindow(r.window, r.L), r.H) >= kLeastOverlapFloor))
        return StftStatus::NoOverlap;
    return StftStatus::Written;
}
