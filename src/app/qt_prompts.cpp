#include "app/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "app/app_name.h"
#include "app/notice_text.h"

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
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QMessageBox box(icon == NoticeIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    AppName(), TranslateNoticeText(QString::fromStdString(text)), QMessageBox::Ok,
                    owner);
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (waiting)
        QApplication::restoreOverrideCursor();
}

void QtPrompts::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtPrompts::EndWaitCursor() { QApplication::restoreOverrideCursor(); }
