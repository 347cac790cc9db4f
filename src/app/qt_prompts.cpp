#include "app/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "app/app_name.h"
#include "app/notice_text.h"

namespace {

// Pixels a window manager's title bar takes besides the caption: the window icon, the buttons for
// minimising and closing, and the gaps between them.
constexpr int kTitleBarButtonsRoom = 140;

} // namespace

QString QtPrompts::AskOpenPath(QWidget* owner, const QString& title, const QString& filter,
                               const QString& folder)
{
    return QFileDialog::getOpenFileName(owner, title, folder, filter);
}

QString QtPrompts::AskSavePath(QWidget* owner, const QString& title, const QString& filter,
                               const QString& initialName, const QString& defaultSuffix)
{
    QFileDialog dialog(owner, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(initialName);
    // Replacing an existing file is confirmed (QFileDialog's default in save mode, kept on).
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void QtPrompts::ShowMessage(const std::string& text, NoticeIcon icon)
{
    // The box belongs to the window the user is working in: the short-time window or a viewer
    // (which take input beside the window-modal dialog) keeps the box in front of itself instead of
    // the dialog being raised over it; otherwise the modal dialog or file dialog in use.
    QWidget* owner = QApplication::activeWindow();
    if (!owner)
        owner = QApplication::activeModalWidget();
    QMessageBox box(icon == NoticeIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    AppName(), TranslateNoticeText(QString::fromStdString(text)), QMessageBox::Ok,
                    owner);
    // A short text makes a narrow box, whose title bar would cut the caption down to a few
    // letters: the box is kept wide enough for the caption beside the title bar's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarButtonsRoom;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (waiting)
        QApplication::restoreOverrideCursor();
}

void QtPrompts::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtPrompts::EndWaitCursor() { QApplication::restoreOverrideCursor(); }
