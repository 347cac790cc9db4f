// A fixture with the main dialog shown on the offscreen platform, scripted prompts, WAV files in a
// temporary folder and ALSA pointed at a sink of the test's own.
#pragma once

#include <memory>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/alsa_file_sink.h"
#include "app/trevask_dlg.h"
#include "app/support_app.h"

class DialogTest : public ::testing::Test {
protected:
    // Fixture files, all 16-bit mono PCM: "one.wav" 400 frames at 8000 Hz, "two.wav" 300 frames
    // at 8000 Hz, "rate.wav" 300 frames at 11025 Hz; "text.wav" is not a sound file,
    // "short.wav" a RIFF header cut off after 30 bytes; "none.wav" does not exist.
    static constexpr int kFramesOne = 400;
    static constexpr int kFramesTwo = 300;

    void SetUp() override;
    void TearDown() override;

    QString PathOf(const QString& name) const { return dir.filePath(name); }
    // Answers the next file-open dialog with path and clicks the open button of file 1 or 2.
    void OpenFile(int nFile, const QString& path);
    // The edit's text replaced as a user would: select all, type text.
    void TypeIntoFactor(const QString& text);
    // Lets the event loop run until the background play has ended (fails after 20 s).
    void WaitForPlayToEnd();

    ScriptedPrompts prompts;
    QTemporaryDir dir;
    // ALSA's default device for the whole test, until the dialog and its players are gone: a file
    // sink of the test's own (folder "alsa" of dir), never the machine's configuration (its
    // plugins, its sound server). A test's own sink stands in for it while that sink lives.
    std::unique_ptr<AlsaFileSink> alsa;
    std::unique_ptr<CTrevaskDlg> dlg;
};
