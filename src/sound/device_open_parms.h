// The record a playback device is opened with, kept in every CXWave (mciOpenParms). Plain data, so
// that the reader holds it without any audio library; the playback library opens a device from it
// (PlaybackOpen in playback/playback_device.h), which fills in the id.
#pragma once

#include <string>

struct PlaybackOpenParms {
    std::string strDeviceType;  // "waveaudio"
    std::string strElementName; // the file's path
    int nDeviceId = 0;          // filled in by a successful open; 0 when none is open
    // The reader opened the file through libsndfile (it holds no RIFF WAVE form): the device
    // plays it whatever its format, where otherwise it plays only RIFF WAVE files.
    bool bAnySoundFile = false;
};
