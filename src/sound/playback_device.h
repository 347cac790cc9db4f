// The playback device layer: open a WAVE file by path, report its length in sample frames, play a
// range of frames to completion, close; a text for every error code.
#pragma once

#include <string>

// What PlayRange hands to the device when it opens it, and the id the open fills in.
struct PlaybackOpenParms {
    std::string strDeviceType;  // "waveaudio"
    std::string strElementName; // the file's path
    int nDeviceId = 0;          // filled in by a successful open; 0 when none is open
};
