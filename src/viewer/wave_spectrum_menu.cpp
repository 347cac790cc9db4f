// The viewer's context menu: its commands and the exports they start.
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>

#include "viewer/viewer_exports.h"
#include "viewer/viewer_menu.h"
#include "viewer/wave_spectrum.h"

// Lets ApplyCommand change the state and report what follows: an export asks for a file and
// returns without a repaint, turning pixel mode on resets the scroll bar, and every other effect
// except None ends in a repaint.
void CWaveSpectrum::OnCommand(int nId)
{
    switch (ApplyCommand(nId)) {
    case CommandEffect::None:
        return;
    case CommandEffect::Export:
        RunExport(nId);
        return;
    case CommandEffect::PixelModeOn:
        // Turning it off leaves range and position as they are.
        pScrollBar->setRange(0, BinCount());
        pScrollBar->setValue(0);
        break;
    case CommandEffect::Repaint:
        break;
    }
    InvalidatePlot();
}

// A menu opened from the keyboard has no useful mouse position, so it opens 5 pixels inside the
// top-left corner of the client area; a menu opened with the mouse opens at the click.
QPoint CWaveSpectrum::ContextMenuPosition(bool bFromKeyboard, const QPoint& globalPos) const
{
    if (bFromKeyboard)
        return mapToGlobal(ClientRect().topLeft() + QPoint(5, 5));
    return globalPos;
}

// Command items are checkable and show their current state, an item with id 0 becomes a separator,
// and the export items come after one more separator and are never checked.
void CWaveSpectrum::ShowContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    auto add = [&](const viewer_menu::Item& item, bool bCheckable) {
        const QString text = QCoreApplication::translate(viewer_menu::kContext, item.szText);
        QAction* action = menu.addAction(text);
        action->setData(item.nId);
        action->setStatusTip(text);
        action->setToolTip(text);
        action->setCheckable(bCheckable);
        if (bCheckable)
            action->setChecked(IsCommandChecked(item.nId));
    };
    for (const viewer_menu::Item& item : viewer_menu::kItems) {
        if (item.nId == 0)
            menu.addSeparator();
        else
            add(item, true);
    }
    menu.addSeparator();
    for (const viewer_menu::Item& item : viewer_menu::kExportItems)
        add(item, false);
    QAction* chosen = ExecContextMenu(menu, globalPos);
    // The menu returns null when it is dismissed, and only an action that holds a command id as
    // its data is run.
    if (chosen && chosen->data().isValid())
        OnCommand(chosen->data().toInt());
}

// The modal menu loop runs here, so the chosen action is the only thing that comes back to
// ShowContextMenu.
QAction* CWaveSpectrum::ExecContextMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

void CWaveSpectrum::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the Keyboard reason switches to the fixed position; every other reason uses the event's
    // global position.
    ShowContextMenu(ContextMenuPosition(event->reason() == QContextMenuEvent::Keyboard, event->globalPos()));
    event->accept();
}

// ---- exports ---------------------------------------------------------------------------------

QString CWaveSpectrum::AskExportPath(const QString& title, const QString& filter, const QString& suffix)
{
    // The proposed name comes from the shown file's path, whether a file is open, and the suffix;
    // an empty result means the dialog was cancelled.
    QString path = QFileDialog::getSaveFileName(this, title, ProposedExportPath(GetPath(), IsOpen(), suffix), filter);
    // The suffix is added only when the chosen name has none: "spec" becomes "spec.png", while
    // "spec.txt" is kept as typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

void CWaveSpectrum::RunExport(int nId)
{
    using namespace viewer_menu;
    QString path;
    // Each export uses its own title, filter and suffix, and writes nothing when the path is
    // empty; the Save result is not checked here.
    if (nId == kSavePng) {
        path = AskExportPath(QCoreApplication::translate("CWaveSpectrum", "Сохранить рисунок спектра"), QCoreApplication::translate("CWaveSpectrum", "Рисунки PNG (*.png)"), QStringLiteral("png"));
        if (!path.isEmpty())
            SavePng(path);
    } else if (nId == kSaveSvg) {
        path = AskExportPath(QCoreApplication::translate("CWaveSpectrum", "Сохранить рисунок спектра"), QCoreApplication::translate("CWaveSpectrum", "Рисунки SVG (*.svg)"), QStringLiteral("svg"));
        if (!path.isEmpty())
            SaveSvg(path);
    } else if (nId == kSaveCsv) {
        path = AskExportPath(QCoreApplication::translate("CWaveSpectrum", "Сохранить спектр"), QCoreApplication::translate("CWaveSpectrum", "Таблицы CSV (*.csv)"), QStringLiteral("csv"));
        if (!path.isEmpty())
            SaveCsv(path);
    }
}

bool CWaveSpectrum::SavePng(const QString& path)
{
    // The largest bin is brought up to date before Picture() draws, so the saved image is drawn
    // from the current largest bin.
    RefreshLargestBin();
    return ExportPng(path, Picture());
}

bool CWaveSpectrum::SaveSvg(const QString& path)
{
    RefreshLargestBin();
    return ExportSvg(path, Picture(), windowTitle());
}

bool CWaveSpectrum::SaveCsv(const QString& path)
{
    // The table of what is shown: no rows while no file is shown.
    return ExportCsv(path, SpectrumTableSource{IsOpen() ? GetPath() : std::string(), Wave.nAnalysedPos, Wave.View()});
}
