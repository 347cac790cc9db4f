// The program's prompts: QFileDialog, QMessageBox and the override cursor.
#pragma once

#include "app/prompts.h"

class QtPrompts final : public IPrompts {
public:
    QString AskOpenPath(QWidget* owner, const QString& title, const QString& filter,
                        const QString& folder) override;
    QString AskSavePath(QWidget* owner, const QString& title, const QString& filter,
                        const QString& initialName, const QString& defaultSuffix) override;
    // A message box owned by the active window, captioned with AppName(). While the wait cursor is
    // up, the box shows the normal arrow.
    void ShowMessage(const std::string& text, NoticeIcon icon) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
};
