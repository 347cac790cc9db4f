// What the playback layer holds open, counted where each thing is opened and closed (the device
// layer counts its devices, the libraries' wrappers their files, streams and sessions), so that
// tests can assert that nothing stays open on any path.
#pragma once

struct PlaybackResources {
    int nDevices = 0;       // open device ids
    int nSoundFiles = 0;    // open libsndfile handles
    int nStreams = 0;       // open PortAudio streams
    int nAudioSessions = 0; // PortAudio initialisations not yet terminated
};

// The live counts, changed by the layer's own code only.
PlaybackResources& PlaybackCounters();
// A copy of the counts: all zero when no device is open and no play is running.
PlaybackResources PlaybackOpenResources();
