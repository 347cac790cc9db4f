// What the dialog holds at a moment (its two files with their window positions, N and the
// synthesis's choices), kept in QSettings whenever it changes, so that the next run can bring it
// back on request. The program still starts with the empty dialog.
#pragma once

#include <optional>

#include <QString>

class QSettings;

struct DialogSession {
    QString path1; // empty: no file open in that group
    QString path2;
    int nPos1 = 0; // window starts, frames
    int nPos2 = 0;
    int nSize = 0;        // N
    int nAmplSource = 1;  // 1 first file, 2 second file, 0 flat
    int nPhaseSource = 1; // 1 first file, 2 second file, 0 zero
    float fPhaseFactor = 0.0f;
    bool bInvertPhase = false;

    bool operator==(const DialogSession&) const = default;
};

void SaveSession(QSettings& settings, const DialogSession& session);
// The session saved last; none when nothing was saved, when it names no file, or when a value is
// not one the dialog can take (an N it does not offer, a source other than 0, 1, 2, a negative
// position, a factor that is not a finite number).
std::optional<DialogSession> LoadSession(const QSettings& settings);
