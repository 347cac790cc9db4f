#include "app/trevask_dlg.h"

#include <algorithm>
#include <new>

#include <QApplication>
#include <QButtonGroup>
#include <QScrollBar>
#include <QWheelEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>

#include "app/about_dlg.h"
#include "app/app_resources.h"
#include "app/background_player.h"
#include "app/dlg_ids.h"
#include "app/float_text.h"
#include "app/help_window.h"
#include "app/path_label.h"
#include "app/recent_files.h"
#include "app/prompts.h"
#include "core/messages.h"
#include "core/synthesis.h"
#include "viewer/wave_spectrum.h"

namespace {

// Holds the dialog's transfer depth up while a transfer runs, so that the notifications the
// transfer causes are ignored.
class TransferScope {
public:
    explicit TransferScope(int& depth) : nDepth(depth) { ++nDepth; }
    ~TransferScope() { --nDepth; }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

private:
    int& nDepth;
};

// A viewer owned by the dialog, or null when its window cannot be made.
CWaveSpectrum* CreateViewer(CXFFT* pFFT, QWidget* owner)
{
    try {
        return new CWaveSpectrum(pFFT, owner);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

QString NoFileNameText() { return CTrevaskDlg::tr("Имя файла не задано"); }

QString WavFilterText() { return CTrevaskDlg::tr("WAV файлы (*.wav);;Все файлы (*.*)"); }

QString SoundFilterText()
{
    return CTrevaskDlg::tr("Звуковые файлы (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.caf *.w64 "
                           "*.rf64 *.au *.snd);;"
                           "WAV файлы (*.wav);;"
                           "FLAC (*.flac);;"
                           "Ogg Vorbis, Opus (*.ogg *.oga *.opus);;"
                           "MP3 (*.mp3);;"
                           "AIFF (*.aif *.aiff *.aifc);;"
                           "CAF (*.caf);;"
                           "W64, RF64 (*.w64 *.rf64);;"
                           "AU (*.au *.snd);;"
                           "Все файлы (*.*)");
}

CTrevaskDlg::CTrevaskDlg(CXFFT* pFFT_, IPrompts& prompts_, QWidget* parent)
    : QDialog(parent), pFFT(pFFT_), prompts(prompts_), player(new BackgroundPlayer(this)),
      settings(std::make_unique<QSettings>()), recent(std::make_unique<RecentFiles>(*settings)),
      lastSession(LoadSession(*settings))
{
    hIcon = AppIcon();
    strHelpFile = LocateHelpFile(QCoreApplication::applicationFilePath(), InstalledDataDirs(), ProgramLanguage());
    setWindowTitle(tr("Перемешивание амплитудных и фазовых спектров"));
    // Caption, system menu and minimise box; fixed size, no maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Run modally (the program ends with it), yet blocking no other window: the viewers, which
    // are not held above the dialog, take input while it runs.
    setWindowModality(Qt::WindowModal);
    CreateControls();
    ApplyLayout();
    ConnectHandlers();
    setAcceptDrops(true);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->parentWidget() == this)
            ScrollIntoView(now);
    });
    OnInitDialog();
}

CTrevaskDlg::~CTrevaskDlg()
{
    // The viewers and the help window are children of the dialog and go with it; the output
    // buffer is released by its owner pointer. The viewers' places and modes are kept for the next
    // run when the application has a name to keep them under.
    if (!QCoreApplication::organizationName().isEmpty()) {
        QSettings settings;
        for (CWaveSpectrum* viewer : {pSpectrum1, pSpectrum2, pSynthSpectrum})
            if (viewer)
                viewer->SaveState(settings);
    }
    delete pHelp;
}

QWidget* CTrevaskDlg::GetDlgItem(int nId) const
{
    const auto it = controls.find(nId);
    return it == controls.end() ? nullptr : it->second;
}

bool CTrevaskDlg::OnInitDialog()
{
    UpdateData(false);
    setWindowIcon(hIcon);

    pSpectrum1 = CreateViewer(pFFT, this);
    pSpectrum2 = CreateViewer(pFFT, this);
    pSynthSpectrum = CreateViewer(pFFT, this);
    // Each viewer's cursor shows the same frequency in the others.
    CWaveSpectrum::LinkCursors(pSpectrum1, pSpectrum2);
    CWaveSpectrum::LinkCursors(pSpectrum1, pSynthSpectrum);
    CWaveSpectrum::LinkCursors(pSpectrum2, pSynthSpectrum);
    // Their settings are kept under their object names.
    if (pSpectrum1)
        pSpectrum1->setObjectName(QStringLiteral("spectrum1"));
    if (pSpectrum2)
        pSpectrum2->setObjectName(QStringLiteral("spectrum2"));
    if (pSynthSpectrum)
        pSynthSpectrum->setObjectName(QStringLiteral("synthSpectrum"));
    if (!QCoreApplication::organizationName().isEmpty()) {
        QSettings settings;
        for (CWaveSpectrum* viewer : {pSpectrum1, pSpectrum2, pSynthSpectrum})
            if (viewer)
                viewer->RestoreState(settings);
    }

    pOutSamples.reset(new (std::nothrow) int16_t[kMaxFFTSize]);
    if (!pOutSamples) {
        Message(QString::fromStdString(Text(Msg::NoMemory)));
        return false;
    }

    strPath1 = strPath2 = strSynthPath = NoFileNameText();
    nPhaseSource = 1;
    nAmplSource = 1;
    for (int nId : {IDC_AMPL1, IDC_PHASE1, IDC_N65536})
        static_cast<QPushButton*>(GetDlgItem(nId))->setChecked(true);
    UpdateRadioTabStops();
    EnableDlgItem(IDC_PLAYSYNTH, false);
    Slider1->setEnabled(false);
    Slider2->setEnabled(false);
    SetRemainingSliderSteps(pFFT->nSize);
    UpdateData(false);
    GetDlgItem(IDC_OPEN1)->setFocus();
    return true;
}

bool CTrevaskDlg::UpdateData(bool bSaveAndValidate)
{
    TransferScope transfer(nTransferDepth);
    return DoDataExchange(bSaveAndValidate);
}

bool CTrevaskDlg::DoDataExchange(bool bSaveAndValidate)
{
    // Items 1 and 2, the trackbars, are bound to Slider2 and Slider1 once and for all.
    auto* path1 = static_cast<PathLabel*>(GetDlgItem(IDC_PATH1));
    auto* path2 = static_cast<PathLabel*>(GetDlgItem(IDC_PATH2));
    auto* synthPath = static_cast<PathLabel*>(GetDlgItem(IDC_SYNTHPATH));
    auto* factor = static_cast<QLineEdit*>(GetDlgItem(IDC_FACTOR));
    auto* invert = static_cast<QPushButton*>(GetDlgItem(IDC_INVERT));

    if (!bSaveAndValidate) {
        path1->SetPath(strPath1);
        path2->SetPath(strPath2);
        synthPath->SetPath(strSynthPath);
        {
            const QSignalBlocker blocker(factor);
            factor->setText(FormatFloatField(fPhaseFactor, ProgramLanguage()));
        }
        if (bInvertPhase < 0 || bInvertPhase > 2)
            bInvertPhase = 0;
        invert->setChecked(bInvertPhase != 0);
        return true;
    }

    strPath1 = path1->Path();
    strPath2 = path2->Path();
    strSynthPath = synthPath->Path();
    const std::optional<float> value = ParseFloatField(factor->text());
    if (!value && bTolerateIncomplete && IsIncompleteNumber(factor->text())) {
        bInvertPhase = invert->isChecked() ? 1 : 0;
        return true;
    }
    if (!value) {
        Message(tr("Введите число."));
        factor->setFocus();
        factor->selectAll();
        return false;
    }
    fPhaseFactor = *value;
    bInvertPhase = invert->isChecked() ? 1 : 0;
    return true;
}

void CTrevaskDlg::EnableDlgItem(int nId, bool bEnable) { GetDlgItem(nId)->setEnabled(bEnable); }

void CTrevaskDlg::Message(const QString& text)
{
    UserNotice().ShowMessage(text.toStdString(), NoticeIcon::None);
}

void CTrevaskDlg::done(int r)
{
    player->Stop(); // closing the program stops the sound
    NoteSession();
    settings->sync();
    QDialog::done(r);
}

void CTrevaskDlg::OnOK()
{
    if (UpdateData(true))
        accept();
}

void CTrevaskDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter clicks the focused push button; anywhere else (also on the push-like radio buttons
    // and check box) it is OK.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && !button->isCheckable() && button->isEnabled())
            button->click();
        else
            OnOK();
        return;
    }
    QDialog::keyPressEvent(event); // Esc: reject, the dialog ends at once
}

void CTrevaskDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The window manager's system menu cannot take an item of ours, so the dialog offers its
    // About item in a context menu of its own.
    QMenu menu(this);
    QAction* about = menu.addAction(tr("&О программе Trevask..."));
    about->setData(IDM_ABOUTBOX);
    QAction* copy = menu.addAction(tr("Копировать команду trevask-cli"));
    copy->setData(IDM_COPYCOMMAND);
    copy->setEnabled(!SynthCommandLine().isEmpty());
    menu.addSeparator();
    QAction* spectrograms[3] = {menu.addAction(tr("Спектрограмма файла 1")), menu.addAction(tr("Спектрограмма файла 2")),
                                menu.addAction(tr("Спектрограмма синтезированного звука"))};
    spectrograms[0]->setEnabled(pSpectrum1 && pSpectrum1->IsOpen());
    spectrograms[1]->setEnabled(pSpectrum2 && pSpectrum2->IsOpen());
    spectrograms[2]->setEnabled(SynthWave.IsOpen());
    if (QAction* chosen = menu.exec(event->globalPos())) {
        if (chosen == copy)
            OnCopySynthCommand();
        else if (chosen == spectrograms[0])
            ShowSpectrogram(1);
        else if (chosen == spectrograms[1])
            ShowSpectrogram(2);
        else if (chosen == spectrograms[2])
            ShowSpectrogram(0);
        else
            OnSysCommand(chosen->data().toInt());
    }
    event->accept();
}

namespace {

// The one local file a drag carries, or an empty string.
QString DraggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return QString();
    return data->urls().constFirst().toLocalFile();
}

} // namespace

int CTrevaskDlg::FileGroupAt(const QPoint& pos) const
{
    if (pGroup1 && pGroup1->geometry().contains(pos))
        return 1;
    if (pGroup2 && pGroup2->geometry().contains(pos))
        return 2;
    return 0;
}

int CTrevaskDlg::CoverableBottom() const
{
    if (!pGroupResult || !pGroupResult->isVisible())
        return 0;
    // The box may be scrolled out of sight in a dialog too small for its controls: nothing then.
    const int top = pGroupResult->mapToGlobal(QPoint(0, 0)).y();
    const QRect frame = frameGeometry();
    return std::clamp(frame.bottom() + 1 - top, 0, frame.height());
}

void CTrevaskDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CTrevaskDlg::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!DraggedFile(event->mimeData()).isEmpty() && FileGroupAt(pos) != 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CTrevaskDlg::dropEvent(QDropEvent* event)
{
    const QString path = DraggedFile(event->mimeData());
    const int nFile = FileGroupAt(event->position().toPoint());
    if (path.isEmpty() || nFile == 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    OpenPath(nFile, path);
}

void CTrevaskDlg::UpdateRadioTabStops()
{
    for (QButtonGroup* group : radioGroups)
        for (QAbstractButton* button : group->buttons())
            button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

bool CTrevaskDlg::eventFilter(QObject* watched, QEvent* event)
{
    // An arrow key on a radio button presses the next or previous button of its group (in the
    // group's order, round the end), as a click would, and moves the focus there.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    default:
        break;
    }
    if (step == 0 || !button || !button->group() || key->modifiers() != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    const QList<QAbstractButton*> buttons = button->group()->buttons();
    const qsizetype n = buttons.size();
    qsizetype i = buttons.indexOf(button);
    for (qsizetype tries = 0; tries < n; ++tries) {
        i = (i + step + n) % n;
        QAbstractButton* next = buttons.at(i);
        if (next->isEnabled() && next->isVisible()) {
            next->setFocus(Qt::TabFocusReason);
            if (!next->isChecked())
                next->click();
            break;
        }
    }
    return true;
}

void CTrevaskDlg::ScrollIntoView(QWidget* w)
{
    const QRect r = w->geometry();
    auto bring = [](QScrollBar* bar, int start, int length, int view) {
        if (!bar->isVisible())
            return;
        if (start < 0)
            bar->setValue(bar->value() + start);
        else if (start + length > view)
            bar->setValue(bar->value() + std::min(start, start + length - view));
    };
    bring(pHScroll, r.left(), r.width(), pVScroll->isVisible() ? pVScroll->x() : width());
    bring(pVScroll, r.top(), r.height(), pHScroll->isVisible() ? pHScroll->y() : height());
}

void CTrevaskDlg::wheelEvent(QWheelEvent* event)
{
    // The wheel over the dialog's free space scrolls it when it is scrolled.
    if (pVScroll->isVisible())
        QApplication::sendEvent(pVScroll, event);
    else if (pHScroll->isVisible())
        QApplication::sendEvent(pHScroll, event);
    else
        QDialog::wheelEvent(event);
}

void CTrevaskDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange && !templateOrder.empty())
        ApplyLayout(); // dialog units follow the font
}

void CTrevaskDlg::OnSysCommand(int nID)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.exec();
    }
}

void CTrevaskDlg::OnHelp()
{
    if (!pHelp)
        pHelp = new HelpWindow(this);
    pHelp->ShowTopic(strHelpFile, kHelpContextMainDialog);
}
