#include "viewer/wave_spectrum.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <new>

#include "sound/user_notice.h"
#include "viewer/scroll_codes.h"
#include "viewer/spectrum_plots.h"
#include "viewer/viewer_menu.h"

CWaveSpectrum::CWaveSpectrum(CXFFT* pFFT_, QWidget* owner)
    : QWidget(owner, Qt::Tool), CSpectrumWave(pFFT_)
{
    pDrawPoints = new (std::nothrow) QPoint[kSpectrumBins];
    if (!pDrawPoints)
        UserNotice().ShowMessage("Не хватило оперативной памяти для создания pDrawPoints в WaveSpectrum !",
                                 NoticeIcon::None);

    // The plots fill their whole area, so no erase pass is needed before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus); // receives the keyboard's menu key
    setWindowTitle(QString());

    pScrollBar = new QScrollBar(Qt::Horizontal, this);
    pScrollBar->setRange(0, 0); // until pixel mode is first turned on
    pScrollBar->setSingleStep(1);
    pScrollBar->setFocusPolicy(Qt::NoFocus);
    // A right click on the bar opens the viewer's menu, not the bar's own.
    pScrollBar->setContextMenuPolicy(Qt::NoContextMenu);
    connect(pScrollBar, &QScrollBar::actionTriggered, this, &CWaveSpectrum::OnSliderAction);
    connect(pScrollBar, &QScrollBar::sliderReleased, this, &CWaveSpectrum::OnSliderReleased);

    resize(1000, 600);
    LayoutScrollBar();
    CenterOnOwner();
}

CWaveSpectrum::~CWaveSpectrum() { delete[] pDrawPoints; }

QRect CWaveSpectrum::ClientRect() const
{
    const int h = height() - pScrollBar->height();
    return QRect(0, 0, width(), h > 0 ? h : 0);
}

int CWaveSpectrum::BinCount() const
{
    if (!pFFT)
        return 0;
    const int h = pFFT->nSize / 2;
    if (h < 0)
        return 0;
    return h > kSpectrumBins ? kSpectrumBins : h;
}

int CWaveSpectrum::ScrollPos() const { return pScrollBar->value(); }

PlotInput CWaveSpectrum::CurrentPlotInput() const
{
    PlotInput in;
    in.pBins = Spectrum;
    in.nBins = BinCount();
    in.fMaxAmplitude = fMaxAmplitude;
    in.fMaxPhase = fMaxPhase;
    in.fMinPhase = fMinPhase;
    in.nRangeDB = nRangeDB;
    in.bPixelMode = bPixelMode;
    in.nScrollPos = ScrollPos();
    return in;
}

void CWaveSpectrum::DrawAmplitude(QPainter& dc, const QRect& client)
{
    DrawAmplitudePlot(dc, client, CurrentPlotInput(), pDrawPoints);
}

void CWaveSpectrum::DrawPhase(QPainter& dc, const QRect& client)
{
    DrawPhasePlot(dc, client, CurrentPlotInput(), pDrawPoints);
}

void CWaveSpectrum::OnCommand(int nId)
{
    using namespace viewer_menu;
    if (nId == kShowAmplitude) {
        bAmplitudeMode = true;
    } else if (nId == kShowPhase) {
        bAmplitudeMode = false;
    } else if (nId == kPixelMode) {
        bPixelMode = !bPixelMode;
        if (bPixelMode) {
            // Turning it off leaves range and position as they are.
            pScrollBar->setRange(0, BinCount());
            pScrollBar->setValue(0);
        }
    } else if (const int range = RangeOfCommand(nId)) {
        nRangeDB = range;
    } else {
        return;
    }
    update();
}

bool CWaveSpectrum::IsCommandChecked(int nId) const
{
    using namespace viewer_menu;
    if (nId == kShowAmplitude)
        return bAmplitudeMode;
    if (nId == kShowPhase)
        return !bAmplitudeMode;
    if (nId == kPixelMode)
        return bPixelMode;
    const int range = RangeOfCommand(nId);
    return range != 0 && nRangeDB == range;
}

void CWaveSpectrum::OnHScroll(int nSBCode, int nPos)
{
    if (bPixelMode) {
        const int p = scroll::NewPosition(nSBCode, pScrollBar->value(), nPos, BinCount(), ClientRect().width());
        pScrollBar->setValue(p); // the bar keeps the value within its range (0 for a negative p)
    }
    update();
}

// The scroll bar has moved its slider position for an action but not yet its value: put the
// position back and let OnHScroll decide where the bar goes.
void CWaveSpectrum::OnSliderAction(int action)
{
    const int nThumb = pScrollBar->sliderPosition();
    pScrollBar->setSliderPosition(pScrollBar->value());
    OnHScroll(scroll::CodeForSliderAction(action), nThumb);
}

void CWaveSpectrum::OnSliderReleased() { OnHScroll(scroll::kThumbPosition, pScrollBar->sliderPosition()); }

QPoint CWaveSpectrum::ContextMenuPosition(bool bFromKeyboard, const QPoint& globalPos) const
{
    if (bFromKeyboard)
        return mapToGlobal(ClientRect().topLeft() + QPoint(5, 5));
    return globalPos;
}

void CWaveSpectrum::ShowContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    for (const viewer_menu::Item& item : viewer_menu::kItems) {
        if (item.nId == 0) {
            menu.addSeparator();
            continue;
        }
        const QString text = QString::fromUtf8(item.szText);
        QAction* action = menu.addAction(text);
        action->setData(item.nId);
        action->setStatusTip(text);
        action->setToolTip(text);
        action->setCheckable(true);
        action->setChecked(IsCommandChecked(item.nId));
    }
    QAction* chosen = ExecContextMenu(menu, globalPos);
    if (chosen && chosen->data().isValid())
        OnCommand(chosen->data().toInt());
}

QAction* CWaveSpectrum::ExecContextMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

void CWaveSpectrum::CenterOnOwner()
{
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desk = screen->availableGeometry();
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry() : desk;
    QPoint topLeft = area.center() - QPoint(width() / 2, height() / 2);
    // Kept on the screen where it fits, like a centred dialog; the top-left corner wins otherwise.
    topLeft.setX(std::max(desk.left(), std::min(topLeft.x(), desk.left() + desk.width() - width())));
    topLeft.setY(std::max(desk.top(), std::min(topLeft.y(), desk.top() + desk.height() - height())));
    move(topLeft);
}

void CWaveSpectrum::RequestRepaint() { update(); }

void CWaveSpectrum::paintEvent(QPaintEvent*)
{
    // The whole plot area is drawn whatever region was invalidated.
    QPainter dc(this);
    const QRect client = ClientRect();
    if (bAmplitudeMode)
        DrawAmplitude(dc, client);
    else
        DrawPhase(dc, client);
}

void CWaveSpectrum::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutScrollBar();
    update();
}

void CWaveSpectrum::LayoutScrollBar()
{
    const int h = pScrollBar->sizeHint().height();
    pScrollBar->setGeometry(0, height() - h, width(), h);
    // The bar's own page step sizes its thumb; paging itself goes through OnHScroll.
    const int page = width() / 2;
    pScrollBar->setPageStep(page > 0 ? page : 1);
}

void CWaveSpectrum::closeEvent(QCloseEvent* event)
{
    // The close box only hides the window: without WA_DeleteOnClose an accepted close hides the
    // widget and keeps it with all its settings, and the dialog shows it again. The close is
    // accepted rather than refused, since a refused close of any window makes Qt cancel
    // QCoreApplication::quit().
    hide();
    event->accept();
}

void CWaveSpectrum::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(ContextMenuPosition(event->reason() == QContextMenuEvent::Keyboard, event->globalPos()));
    event->accept();
}
