// A CXWave whose path is set directly, so that PlayRange can be driven without opening the file
// for reading first (PlayRange hands the path to the device and does not need the object open).
#pragma once

#include <string>
#include <utility>

#include "sound/xwave.h"

class PlaybackTestWave : public CXWave {
public:
    void SetPath(std::string path) { strPath = std::move(path); }
    const PlaybackOpenParms& OpenParms() const { return mciOpenParms; }
};
