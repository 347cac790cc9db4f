/*
 * Builds the short-time synthesis window: parameter controls whose choices persist in a QSettings
 * group, a run row with progress and cancel, and a result box with path, waveform overview, play
 * and spectrogram buttons. OnSynthesise turns the controls into a request through
 * RequestFromControls, which checks it on a helper thread, then asks for a save path and hands a
 * shared Job to the BackgroundWork. The worker fills the job's outcome, and Finish shows the
 * result or its refusals on the interface thread. SetRunning keeps the buttons in step with
 * whether work runs and a result exists, and kStftPlayTag tells this window's playback apart on
 * the shared player.
 */
#include "app/stft_window.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include "app/background_player.h"
#include "app/collected_notice.h"
#include "app/path_label.h"
#include "app/prompts.h"
#include "app/trevask_dlg.h"
#include "app/wave_overview.h"
#include "core/messages.h"
#include "core/stft_recipe.h"
#include "core/thread_start.h"
#include "engine/stft.h"

namespace {

// The progress bar's range: a fraction of 0.25 from the worker shows as 250.
constexpr int kProgressSteps = 1000;

// The modes and shapes come from core's lists (kStftModes, kWindowShapes) with core's texts; the
// scales in the order of their list.
constexpr StftScale kScales[] = {StftScale::Peak, StftScale::Rms, StftScale::None};
// The combo boxes are filled in list order, so a combo index indexes these arrays directly, as in
// kShapes[pShape->currentIndex()]; kScales follows the same rule for pScale.
const auto& kModes = kStftModes;
const auto& kShapes = kWindowShapes;

QString ModeText(StftMode mode) { return QString::fromStdString(StftModeText(mode)); }
QString ShapeText(WindowShape shape) { return QString::fromStdString(WindowShapeText(shape)); }

QString ScaleText(StftScale scale)
{
    switch (scale) {
    case StftScale::Peak: return StftWindow::tr("пик 32765, как у синтеза окна");
    case StftScale::Rms: return StftWindow::tr("уровень (RMS) звука 1");
    case StftScale::None: return StftWindow::tr("без масштабирования");
    }
    // Reached only for a value outside the three listed cases.
    return {};
}

// The parameter's label, range and default for a shape that has one.
struct ParamLook {
    QString label;
    double min, max, value;
    int decimals;
    QString zeroText; // shown for the value 0 (the core's default), or empty
};

// Gaussian's range starts at 0, so its special text "L/8" shows for the value 0. Shapes without a
// parameter get a 0..0 range, and OnShapeChanged hides the box for them when ShapeHasParameter is
// false.
ParamLook ParamLookOf(WindowShape shape)
{
    switch (shape) {
    case WindowShape::Gaussian:
        return {StftWindow::tr("σ, отсчётов:"), 0.0, 65536.0, 0.0, 1, StftWindow::tr("L/8")};
    case WindowShape::Kaiser: return {StftWindow::tr("β:"), 0.0, 700.0, 8.6, 2, {}};
    case WindowShape::DolphChebyshev:
        return {StftWindow::tr("Боковые лепестки, дБ:"), 1.0, 1000.0, 100.0, 1, {}};
    default: return {StftWindow::tr("Параметр:"), 0.0, 0.0, 0.0, 0, {}};
    }
}

// Linear search. A value that is not in the array gives 0, the first entry, rather than an error.
template <typename T, size_t n>
int IndexOf(const T (&values)[n], T value)
{
    for (size_t i = 0; i < n; ++i)
        if (values[i] == value)
            return static_cast<int>(i);
    return 0;
}

} // namespace

// Shared through shared_ptr by the worker lambda and the finish callback, so it lives until both
// have run. notice gathers the texts shown during the run so that Finish can show them afterwards.
struct StftWindow::Job {
    CollectedNotice notice;
    StftRequest request;
    // File 1's frame count when the run started, for the status texts that cite it.
    int64_t nFrames1 = 0;
    StftOutcome outcome; // written by the thread before it hands the job back
};

// Order matters here. The controls must exist before the settings load into them, OnShapeChanged
// then fits the parameter box to the loaded shape, and SetRunning(false) sets the buttons for the
// case of no result yet.
StftWindow::StftWindow(std::function<StftSources()> sources_, IPrompts& prompts_, BackgroundPlayer& player_,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), sources(std::move(sources_)), prompts(prompts_), player(&player_),
      pWork(new BackgroundWork(this))
{
    setObjectName(QStringLiteral("stftWindow"));
    setWindowTitle(tr("Синтез по кратковременным спектрам"));
    CreateControls();
    LoadSettings();
    OnShapeChanged();
    UpdateLengthInfo();
    SetRunning(false);
    // Progress arriving after the work has ended is dropped, so it cannot overwrite the value
    // Finish has set.
    connect(pWork, &BackgroundWork::progressed, this, [this](double fraction) {
        if (pWork->IsRunning())
            pProgress->setValue(static_cast<int>(kProgressSteps * fraction));
    });
    connect(player, &BackgroundPlayer::finished, this, [this](int nTag) { OnPlayFinished(nTag); });
}

StftWindow::~StftWindow()
{
    delete pWork; // cancels a running synthesis and waits for its thread
    // Stops the player only when it is playing this window's result, leaving other playback alone.
    if (player && player->PlayingTag() == kStftPlayTag)
        player->Stop();
}

void StftWindow::CreateControls()
{
    auto* top = new QVBoxLayout(this);

    pParameters = new QGroupBox(tr("Параметры"), this);
    auto* form = new QFormLayout(pParameters);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    pMode = new QComboBox(pParameters);
    for (StftMode mode : kModes)
        pMode->addItem(ModeText(mode), QString::fromLatin1(StftModeName(mode)));
    form->addRow(tr("Что взять:"), pMode);

    auto* shapeRow = new QHBoxLayout;
    pShape = new QComboBox(pParameters);
    for (WindowShape shape : kShapes)
        pShape->addItem(ShapeText(shape), QString::fromLatin1(ShapeName(shape)));
    // Hann is the shape until LoadSettings runs. This happens before the currentIndexChanged
    // connection, so no parameter reset fires here.
    pShape->setCurrentIndex(IndexOf(kShapes, WindowShape::Hann));
    pParamLabel = new QLabel(pParameters);
    pParam = new QDoubleSpinBox(pParameters);
    shapeRow->addWidget(pShape, 1);
    shapeRow->addWidget(pParamLabel);
    shapeRow->addWidget(pParam);
    form->addRow(tr("Окно:"), shapeRow);

    auto* lengthRow = new QHBoxLayout;
    pLengthMs = new QDoubleSpinBox(pParameters);
    pLengthMs->setRange(0.1, 10000.0);
    pLengthMs->setDecimals(1);
    pLengthMs->setValue(kStftDefaultLengthMs);
    pLengthMs->setSuffix(tr(" мс"));
    pLengthInfo = new QLabel(pParameters);
    pLengthInfo->setTextFormat(Qt::PlainText);
    lengthRow->addWidget(pLengthMs);
    lengthRow->addWidget(pLengthInfo, 1);
    form->addRow(tr("Длина окна L:"), lengthRow);

    auto* hopRow = new QHBoxLayout;
    pHop = new QComboBox(pParameters);
    for (const int d : kStftHopFractions)
        pHop->addItem(QStringLiteral("L/%1").arg(d), QStringLiteral("1/%1").arg(d));
    // The second hop fraction is the default. The item data "1/d" is what ParseStftHop parses and
    // what the settings store.
    pHop->setCurrentIndex(1);
    pPad = new QComboBox(pParameters);
    for (int pad : kStftPadFactors)
        pPad->addItem(QString::number(pad), pad);
    hopRow->addWidget(pHop);
    hopRow->addSpacing(12);
    hopRow->addWidget(new QLabel(tr("Дополнение нулями, раз:"), pParameters));
    hopRow->addWidget(pPad);
    hopRow->addStretch(1);
    form->addRow(tr("Шаг:"), hopRow);

    auto* noiseRow = new QHBoxLayout;
    pSeed = new QLineEdit(QStringLiteral("0"), pParameters);
    // Admits up to 20 digits; whether the number fits the seed's range is left to ParseStftSeed.
    pSeed->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,20}")), pSeed));
    // Room for 22 zero digits, a little more than the 20 the validator admits.
    pSeed->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0")) * 22);
    pNoise = new QCheckBox(tr("Добавить белый шум, сигнал/шум:"), pParameters);
    pSnr = new QDoubleSpinBox(pParameters);
    pSnr->setRange(-60.0, 120.0);
    pSnr->setDecimals(1);
    pSnr->setValue(20.0);
    pSnr->setSuffix(tr(" дБ"));
    noiseRow->addWidget(pSeed);
    noiseRow->addSpacing(12);
    noiseRow->addWidget(pNoise);
    noiseRow->addWidget(pSnr);
    noiseRow->addStretch(1);
    form->addRow(tr("Зерно:"), noiseRow);

    pScale = new QComboBox(pParameters);
    for (StftScale scale : kScales)
        pScale->addItem(ScaleText(scale), QString::fromLatin1(StftScaleName(scale)));
    form->addRow(tr("Масштаб:"), pScale);
    top->addWidget(pParameters);

    auto* runRow = new QHBoxLayout;
    pSynth = new QPushButton(tr("Синтезировать…"), this);
    pCancel = new QPushButton(tr("Прервать"), this);
    pProgress = new QProgressBar(this);
    pProgress->setRange(0, kProgressSteps);
    pProgress->setValue(0);
    runRow->addWidget(pSynth);
    runRow->addWidget(pProgress, 1);
    runRow->addWidget(pCancel);
    top->addLayout(runRow);

    auto* result = new QGroupBox(tr("Результат"), this);
    auto* resultLayout = new QVBoxLayout(result);
    pResultPath = new PathLabel(result);
    pResultPath->SetPath(NoFileNameText());
    pOverview = new WaveOverview(result);
    // At least four text lines high, so the waveform stays readable.
    pOverview->setMinimumHeight(fontMetrics().height() * 4);
    pOverview->setFocusPolicy(Qt::NoFocus);
    auto* playRow = new QHBoxLayout;
    pPlay = new QPushButton(tr("Воспроизвести"), result);
    pResultInfo = new QLabel(result);
    pResultInfo->setTextFormat(Qt::PlainText);
    pResultInfo->setWordWrap(true);
    pResultInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pSpectrogram = new QPushButton(tr("Спектрограмма…"), result);
    playRow->addWidget(pPlay);
    playRow->addWidget(pSpectrogram);
    playRow->addWidget(pResultInfo, 1);
    resultLayout->addWidget(pResultPath);
    resultLayout->addWidget(pOverview, 1);
    resultLayout->addLayout(playRow);
    top->addWidget(result, 1);

    // Auto-default is turned off for every button, so that none of them becomes the one Enter
    // would press.
    for (QPushButton* button : {pSynth, pCancel, pPlay, pSpectrogram})
        button->setAutoDefault(false);

    // A shape change first refits the parameter box, then resets its value to the new shape's
    // default; e.g. Kaiser gives 8.6. LoadSettings sets the saved value after this has fired.
    connect(pShape, &QComboBox::currentIndexChanged, this, [this] {
        OnShapeChanged();
        pParam->setValue(ParamLookOf(kShapes[pShape->currentIndex()]).value);
    });
    connect(pLengthMs, &QDoubleSpinBox::valueChanged, this, [this] { UpdateLengthInfo(); });
    connect(pHop, &QComboBox::currentIndexChanged, this, [this] { UpdateLengthInfo(); });
    connect(pPad, &QComboBox::currentIndexChanged, this, [this] { UpdateLengthInfo(); });
    connect(pNoise, &QCheckBox::toggled, pSnr, &QWidget::setEnabled);
    connect(pSynth, &QPushButton::clicked, this, [this] { OnSynthesise(); });
    connect(pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(pPlay, &QPushButton::clicked, this, [this] { OnPlay(); });
    connect(pSpectrogram, &QPushButton::clicked, this, [this] { OnSpectrogram(); });
}

// The value is read first and set again after the decimals, range and special text change. It
// therefore ends clamped to the new range rather than shaped by each step in between.
void StftWindow::OnShapeChanged()
{
    const WindowShape shape = kShapes[pShape->currentIndex()];
    const ParamLook look = ParamLookOf(shape);
    const bool has = ShapeHasParameter(shape);
    const double value = pParam->value();
    pParamLabel->setText(look.label);
    pParam->setDecimals(look.decimals);
    pParam->setRange(look.min, look.max);
    pParam->setSpecialValueText(look.zeroText);
    pParam->setValue(value);
    pParamLabel->setVisible(has);
    pParam->setVisible(has);
}

void StftWindow::UpdateLengthInfo()
{
    // L, H and M in samples at file 1's rate, once a file gives the rate.
    const StftSources files = sources();
    const uint32_t rate = files.nRate1;
    // A zero rate (no file 1) and a length that StftLengthOfMilliseconds rejects both lead to the
    // placeholder text.
    const auto L = rate > 0 ? StftLengthOfMilliseconds(pLengthMs->value(), rate) : std::nullopt;
    if (!L) {
        pLengthInfo->setText(tr("(в отсчётах: когда открыт первый файл)"));
        return;
    }
    // A hop that ParseStftHop rejects shows as 0. An M that is not positive selects the text about
    // padding beyond 65536.
    const int H = ParseStftHop(pHop->currentData().toString().toStdString(), *L).value_or(0);
    const int M = StftTransformLength(*L, pPad->currentData().toInt());
    pLengthInfo->setText(M > 0 ? tr("= %1 отсч., шаг %2, БПФ %3").arg(*L).arg(H).arg(M)
                               : tr("= %1 отсч.: с дополнением длиннее 65536").arg(*L));
}

void StftWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateLengthInfo(); // the files may have changed while the window was hidden
}

void StftWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateLengthInfo(); // ... or while another window was in front
}

// Returns a request only when every check passes; otherwise error holds the text to show. The
// checks run in this order: files present, equal rates for two-sound modes, the seed, and last the
// engine's own check, the slowest.
std::optional<StftRequest> StftWindow::RequestFromControls(QString& error) const
{
    const StftSources files = sources();
    StftRequest r;
    r.mode = kModes[pMode->currentIndex()];
    const bool two = StftModeUsesTwoSounds(r.mode);
    // One-sound modes need only file 1. Two-sound modes need both files and report with the shared
    // SourcesMissing text.
    if (files.path1.isEmpty() || (two && files.path2.isEmpty())) {
        error = two ? QString::fromStdString(Text(Msg::SourcesMissing))
                    : tr("Расчет невозможен!\n\nПервый звуковой файл должен быть задан.");
        return std::nullopt;
    }
    r.path1 = files.path1.toStdString();
    if (two)
        r.path2 = files.path2.toStdString();
    if (two && files.nRate1 != files.nRate2) {
        error = QString::fromStdString(StftStatusText(StftStatus::RatesDiffer, r));
        return std::nullopt;
    }
    r.window = WindowSpec{kShapes[pShape->currentIndex()], 0.0};
    if (ShapeHasParameter(r.window.shape))
        r.window.param = pParam->value(); // gaussian's 0 (shown "L/8") is its default sigma
    // A length or hop that cannot be parsed goes on as 0 to the check below.
    r.L = StftLengthOfMilliseconds(pLengthMs->value(), files.nRate1).value_or(0);
    r.H = ParseStftHop(pHop->currentData().toString().toStdString(), r.L).value_or(0);
    r.padFactor = pPad->currentData().toInt();
    const auto seed = ParseStftSeed(pSeed->text().toStdString());
    if (!seed) {
        error = tr("Зерно должно быть целым числом от 0 до 18446744073709551615, а не «%1».").arg(pSeed->text());
        return std::nullopt;
    }
    r.seed = *seed;
    if (pNoise->isChecked())
        r.snrDb = pSnr->value();
    r.scale = kScales[pScale->currentIndex()];
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
    // for.
    r.nThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const StftStatus status = CheckAwayFromTheInterface(r);
    if (status != StftStatus::Written) {
        error = QString::fromStdString(StftStatusText(status, r, files.nFrames1));
        return std::nullopt;
    }
    return r;
}

StftStatus StftWindow::CheckAwayFromTheInterface(const StftRequest& r) const
{
    // The check builds the window (seconds for a long Dolph-Chebyshev window; the synthesis then
    // takes the same build): on a thread of its own, the interface painted meanwhile but no input
    // taken until the check is done.
    StftStatus status = StftStatus::Written;
    QEventLoop loop;
    std::vector<std::thread> checker;
    // r is copied into the lambda, so the thread reads its own request. status and loop are
    // captured by reference and stay alive, because this function waits in loop.exec and join
    // before it returns.
    const auto check = [&status, &loop, r] {
        status = CheckStftParameters(r);
        // Queued, so quit is delivered through the loop's event queue. If the check ends before
        // exec starts, the event waits there and still ends the loop.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    if (!TryStartThread(checker, check)) {
        check(); // no thread to be had: here, as before
        return status;
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Joined after the loop returns. quit is posted as the thread's last step, so the join waits
    // only for the thread to unwind.
    checker.front().join();
    return status;
}

QString StftWindow::ProposedPath(const StftRequest& r) const
{
    // Beside file 1, named after the files and the modification.
    const QFileInfo first(QString::fromStdString(r.path1));
    // E.g. files /s/a.wav and /s/b.wav give /s/a_b_stft_, then the mode name, shape name and L,
    // joined by underscores, then .wav. The two-string arg fills %1 and %2 together, and the next
    // arg fills %3 with L.
    QString name = first.completeBaseName();
    if (StftModeUsesTwoSounds(r.mode))
        name += QLatin1Char('_') + QFileInfo(QString::fromStdString(r.path2)).completeBaseName();
    name += QStringLiteral("_stft_%1_%2_%3.wav")
                .arg(QString::fromLatin1(StftModeName(r.mode)), QString::fromLatin1(ShapeName(r.window.shape)))
                .arg(r.L);
    return QDir(first.absolutePath()).filePath(name);
}

void StftWindow::OnSynthesise()
{
    if (pWork->IsRunning())
        return;
    QString error;
    std::optional<StftRequest> request = RequestFromControls(error);
    if (!request) {
        ShowRefusal(error.toStdString());
        return;
    }
    // Saved before the save dialog, so the choices persist even when the user cancels it.
    SaveSettings();
    const QString path = prompts.AskSavePath(this, tr("В какой файл записать результат кратковременного синтеза?"),
                                             WavFilterText(), ProposedPath(*request), QStringLiteral("wav"));
    if (path.isEmpty())
        return;
    request->output = path.toStdString();
    if (player && player->PlayingTag() == kStftPlayTag)
        player->Stop(); // the file it plays may be the one about to be written

    // The job is copied into both lambdas. The worker writes outcome and notice, and Finish reads
    // them only after the work has handed the job back.
    auto job = std::make_shared<Job>();
    job->request = *request;
    job->nFrames1 = sources().nFrames1;
    pResultInfo->setText(tr("Синтез…"));
    pProgress->setValue(0);
    SetRunning(true);
    pWork->Start(
        [current = job](BackgroundWork::Progress& progress) {
            // While it exists, this channel sends the worker's notices into the job's notice;
            // Finish takes them afterwards on the interface thread.
            const ThreadUserNotice channel(current->notice);
            // The save dialog has already asked before an existing file is replaced.
            current->outcome = RunStftSynthesis(current->request, SynthFileOptions{}, std::ref(progress));
        },
        [this, job] { Finish(job); });
}

void StftWindow::ShowRefusal(const std::string& text, NoticeIcon icon)
{
    // The box goes to the active window: this one, made active first (the activation delivered
    // before the box picks its owner), and in front again after OK.
    raise();
    activateWindow();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    UserNotice().ShowMessage(text, icon);
    raise();
    activateWindow();
}

void StftWindow::OnCancel() { pWork->Cancel(); }

// Runs on the interface thread after the work ends. On success it records the result's path and
// length, points the overview at the new file and keeps the analysis settings for the spectrogram.
// On failure it gathers every text to show.
void StftWindow::Finish(const std::shared_ptr<Job>& finished)
{
    SetRunning(false);
    const StftOutcome& outcome = finished->outcome;
    const StftRequest& request = finished->request;
    if (outcome.status == StftStatus::Written) {
        pProgress->setValue(kProgressSteps);
        strResultPath = QString::fromStdString(request.output);
        nResultSamples = outcome.nSamples;
        pResultPath->SetPath(strResultPath);
        pOverview->SetFile(strResultPath, outcome.nSamples, outcome.nRate);
        pOverview->SetWindow(outcome.nSamples, 0); // nothing to highlight
        const QLocale locale;
        // Seconds are nSamples / nRate to three decimals; e.g. 48000 samples at 16000 Hz show
        // 3.000. The two-string arg fills %1 and %2; the later args fill %3 to %6 in order.
        QString info = tr("%1 отсчётов, %2 с, %3 Гц; %4 кадров по %5 отсч. (БПФ %6).")
                           .arg(locale.toString(static_cast<qlonglong>(outcome.nSamples)),
                                locale.toString(static_cast<double>(outcome.nSamples) / outcome.nRate, 'f', 3))
                           .arg(outcome.nRate)
                           .arg(locale.toString(static_cast<qlonglong>(outcome.nFrames)))
                           .arg(request.L)
                           .arg(outcome.M);
        if (outcome.nClipped > 0)
            info += QLatin1Char('\n') +
                    QString::fromStdString(Text(Msg::StftClipped, {std::to_string(outcome.nClipped)}));
        pResultInfo->setText(info);
        pPlay->setEnabled(true);
        pSpectrogram->setEnabled(true);
        // The spectrogram then analyses with the same window, L, H and padding the result was made
        // with.
        resultAnalysis.window = request.window;
        resultAnalysis.L = request.L;
        resultAnalysis.H = request.H;
        resultAnalysis.padFactor = request.padFactor;
        SyncSpectrogram();
    } else {
        pProgress->setValue(0);
        auto reasons = finished->notice.Take(); // why a file did not open, as the reader said
        // CannotOpen with no text from the reader still gets a message that names file 1.
        if (outcome.status == StftStatus::CannotOpen && reasons.empty())
            reasons.emplace_back(Text(Msg::CannotReadFile, {request.path1}), NoticeIcon::None);
        // Cancelled shows no box, only its status text in the info line, and CannotOpen relies on
        // the reader's texts; every other status adds its own text.
        if (outcome.status != StftStatus::CannotOpen && outcome.status != StftStatus::Cancelled)
            reasons.emplace_back(StftStatusText(outcome.status, request, finished->nFrames1), NoticeIcon::None);
        pResultInfo->setText(outcome.status == StftStatus::Cancelled
                                 ? QString::fromStdString(StftStatusText(outcome.status, request))
                                 : QString());
        // Each reason gets its own modal box, one after another.
        for (const auto& [text, icon] : reasons)
            ShowRefusal(text, icon);
    }
    emit synthesisEnded(outcome.status);
}

// Play needs a result and no running work. The spectrogram button depends only on a result, so it
// stays usable during a run. pSnr follows the checkbox here too, because toggled fires only on a
// change and the loaded state may equal the initial one.
void StftWindow::SetRunning(bool bRunning)
{
    pParameters->setEnabled(!bRunning);
    pSynth->setEnabled(!bRunning);
    pCancel->setEnabled(bRunning);
    pPlay->setEnabled(!bRunning && !strResultPath.isEmpty());
    pSpectrogram->setEnabled(!strResultPath.isEmpty());
    pSnr->setEnabled(pNoise->isChecked());
}

void StftWindow::OnPlay()
{
    if (!player)
        return;
    // One button both starts and stops: while this window's result plays, a click stops it, and
    // OnPlayFinished restores the label when playback ends.
    if (player->PlayingTag() == kStftPlayTag) {
        player->Stop();
        return;
    }
    if (strResultPath.isEmpty())
        return;
    // Plays from frame 0 for nResultSamples frames, tagged so the finished signal can be matched
    // to this window.
    player->Play(strResultPath.toStdString(), 0, static_cast<int32_t>(nResultSamples), kStftPlayTag);
    pPlay->setText(tr("Остановить"));
}

void StftWindow::OnPlayFinished(int nTag)
{
    // Finished signals carrying other tags belong to other users of the shared player and leave
    // the label alone.
    if (nTag == kStftPlayTag)
        pPlay->setText(tr("Воспроизвести"));
}

void StftWindow::closeEvent(QCloseEvent* event)
{
    // Saved on close too, so choices made without a run are kept.
    SaveSettings();
    QWidget::closeEvent(event);
}

// The choices are kept between runs beside the dialog's recent files.
void StftWindow::LoadSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("stft"));
    // Looks up the stored item data in the box. A missing or unknown value leaves the current
    // choice.
    auto select = [&](QComboBox* box, const QString& key) {
        const int i = box->findData(settings.value(key));
        if (i >= 0)
            box->setCurrentIndex(i);
    };
    select(pMode, QStringLiteral("mode"));
    select(pShape, QStringLiteral("window"));
    select(pHop, QStringLiteral("hop"));
    select(pPad, QStringLiteral("pad"));
    select(pScale, QStringLiteral("scale"));
    // The parameter box is refitted to the loaded shape before the saved value is set; that
    // shape's default stands in when none was saved.
    OnShapeChanged();
    pParam->setValue(settings.value(QStringLiteral("param"), ParamLookOf(kShapes[pShape->currentIndex()]).value)
                         .toDouble());
    pLengthMs->setValue(settings.value(QStringLiteral("lengthMs"), kStftDefaultLengthMs).toDouble());
    // The seed is stored as text, so all 20 digits come back unchanged.
    pSeed->setText(settings.value(QStringLiteral("seed"), QStringLiteral("0")).toString());
    pNoise->setChecked(settings.value(QStringLiteral("noise"), false).toBool());
    pSnr->setValue(settings.value(QStringLiteral("snrDb"), 20.0).toDouble());
}

void StftWindow::SaveSettings() const
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("stft"));
    // Item data is stored, not indexes, so the same choices come back even if the order of the
    // list entries changes.
    settings.setValue(QStringLiteral("mode"), pMode->currentData());
    settings.setValue(QStringLiteral("window"), pShape->currentData());
    settings.setValue(QStringLiteral("param"), pParam->value());
    settings.setValue(QStringLiteral("lengthMs"), pLengthMs->value());
    settings.setValue(QStringLiteral("hop"), pHop->currentData());
    settings.setValue(QStringLiteral("pad"), pPad->currentData());
    settings.setValue(QStringLiteral("seed"), pSeed->text());
    settings.setValue(QStringLiteral("noise"), pNoise->isChecked());
    settings.setValue(QStringLiteral("snrDb"), pSnr->value());
    settings.setValue(QStringLiteral("scale"), pScale->currentData());
}
