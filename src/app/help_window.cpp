#include "app/help_window.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/app_name.h"

QString HelpAnchor(int nContext) { return QStringLiteral("ctx-") + QString::number(nContext); }

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Window);
    setWindowTitle(tr("Справка - ") + AppName());
    pBrowser = new QTextBrowser(this);
    pBrowser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pBrowser);
    resize(640, 520);
}

bool HelpWindow::ShowTopic(const QString& helpFile, int nContext)
{
    const QFileInfo info(helpFile);
    const bool readable = info.isFile() && info.isReadable();
    if (readable) {
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setFragment(HelpAnchor(nContext));
        pBrowser->setSource(url);
    } else {
        pBrowser->setSource(QUrl());
        pBrowser->setHtml(
            tr("<h3>Справка недоступна</h3><p>Не найден файл справки:</p><p><tt>") +
            helpFile.toHtmlEscaped() + QStringLiteral("</tt></p>"));
    }
    show();
    raise();
    activateWindow();
    return readable;
}
