/*
 * Holds the one shared set of open-resource counters, handed out by reference or copied.
 */
#include "playback/playback_resources.h"

PlaybackResources& PlaybackCounters()
{
    static PlaybackResources counters;
    return counters;
}

PlaybackResources PlaybackOpenResources() { return PlaybackCounters(); }
