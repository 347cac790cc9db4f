#include "app/trevask_dlg.h"

#include <new>

#include <QContextMenuEvent>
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
#include "app/dlg_ids.h"
#include "app/float_text.h"
#include "app/help_window.h"
#include "app/prompts.h"
#include "synthesis/synthesis.h"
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

CTrevaskDlg::CTrevaskDlg(CXFFT* pFFT_, IPrompts& prompts_, QWidget* parent)
    : QDialog(parent), pFFT(pFFT_), prompts(prompts_)
{
    hIcon = AppIcon();
    strHelpFile = LocateHelpFile(QCoreApplication::applicationFilePath(), InstalledDataDirs());
    setWindowTitle(QStringLiteral("Перемешивание амплитудных и фазовых спектров"));
    // Caption, system menu and minimise box; fixed size, no maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    CreateControls();
    ApplyLayout();
    ConnectHandlers();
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
        Message(QStringLiteral("Не хватило оперативной памяти!"));
        return false;
    }

    strPath1 = strPath2 = strSynthPath = kNoFileName;
    nPhaseSource = 1;
    nAmplSource = 1;
    for (int nId : {IDC_AMPL1, IDC_PHASE1, IDC_N65536})
        static_cast<QPushButton*>(GetDlgItem(nId))->setChecked(true);
    EnableDlgItem(IDC_PLAYSYNTH, false);
    Slider1->setEnabled(false);
    Slider2->setEnabled(false);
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
    auto* path1 = static_cast<QLabel*>(GetDlgItem(IDC_PATH1));
    auto* path2 = static_cast<QLabel*>(GetDlgItem(IDC_PATH2));
    auto* synthPath = static_cast<QLabel*>(GetDlgItem(IDC_SYNTHPATH));
    auto* factor = static_cast<QLineEdit*>(GetDlgItem(IDC_FACTOR));
    auto* invert = static_cast<QPushButton*>(GetDlgItem(IDC_INVERT));

    if (!bSaveAndValidate) {
        path1->setText(strPath1);
        path2->setText(strPath2);
        synthPath->setText(strSynthPath);
        {
            const QSignalBlocker blocker(factor);
            factor->setText(FormatFloatField(fPhaseFactor));
        }
        if (bInvertPhase < 0 || bInvertPhase > 2)
            bInvertPhase = 0;
        invert->setChecked(bInvertPhase != 0);
        return true;
    }

    strPath1 = path1->text();
    strPath2 = path2->text();
    strSynthPath = synthPath->text();
    const std::optional<float> value = ParseFloatField(factor->text());
    if (!value) {
        Message(QStringLiteral("Введите число."));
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
    prompts.ShowMessage(text.toStdString(), NoticeIcon::None);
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
    QAction* about = menu.addAction(QStringLiteral("&About Trevask..."));
    about->setData(IDM_ABOUTBOX);
    QAction* copy = menu.addAction(QStringLiteral("Копировать команду trevask-cli"));
    copy->setData(IDM_COPYCOMMAND);
    copy->setEnabled(!SynthCommandLine().isEmpty());
    if (QAction* chosen = menu.exec(event->globalPos())) {
        if (chosen == copy)
            OnCopySynthCommand();
        else
            OnSysCommand(chosen->data().toInt());
    }
    event->accept();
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
