/*
 * SetUp creates the ALSA sink before anything can play, writes the fixture files, and shows and
 * activates the dialog. TearDown destroys the dialog first, which ends playback, and only then
 * removes the sink and restores the environment. OpenFile queues the answer before clicking,
 * because the click asks for the path straight away.
 */
#include "app/support_dialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include "app/background_player.h"

void DialogTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("alsa")));
    alsa = std::make_unique<AlsaFileSink>(PathOf(QStringLiteral("alsa")));
    TestEngine().nSize = 65536;
    // Clears the settings under the redirected test path, so no recent files or folder carry over.
    QSettings().clear(); // no recent files or folder from another test
    WriteWav16(PathOf("one.wav"), 8000, TestSignal(kFramesOne, 0.31, 0.047, 1));
    WriteWav16(PathOf("two.wav"), 8000, TestSignal(kFramesTwo, 0.13, 0.71, 2));
    WriteWav16(PathOf("rate.wav"), 11025, TestSignal(kFramesTwo, 0.2, 0.4, 3));
    {
        QFile text(PathOf("text.wav"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("This is not a sound file at all.\n");
    }
    {
        const std::vector<uint8_t> whole = ReadAllBytes(PathOf("one.wav"));
        QFile cut(PathOf("short.wav"));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // Only the first 30 bytes are kept, which ends inside the fmt chunk before any data chunk.
        cut.write(reinterpret_cast<const char*>(whole.data()), 30);
    }
    dlg = std::make_unique<CTrevaskDlg>(&TestEngine(), prompts);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
}

void DialogTest::TearDown()
{
    dlg.reset(); // joins the players' threads: no device opens after this
    // The sink goes only after the dialog, so no player can open ALSA once the variables are
    // restored.
    alsa.reset();
    TestEngine().nSize = 65536;
}

void DialogTest::OpenFile(int nFile, const QString& path)
{
    prompts.openAnswers.push_back(path);
    // The answer must be queued before the click, because the click asks for the path at once.
    ClickControl(*dlg, nFile == 1 ? 1002 : 1003);
}

void DialogTest::TypeIntoFactor(const QString& text)
{
    QLineEdit* edit = FactorEditOf(*dlg);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void DialogTest::WaitForPlayToEnd()
{
    // At most 2000 waits of 10 ms, about 20 s, while the event loop keeps running.
    for (int i = 0; i < 2000 && dlg->Player().IsPlaying(); ++i)
        QTest::qWait(10);
    ASSERT_FALSE(dlg->Player().IsPlaying()) << "the play did not end";
}
