/*
 * Builds the About box by hand: every control is placed in dialog units, turned into pixels
 * through the base units of the dialog's font, so the layout grows with the font. The icon, the
 * version line, the wrapped contact text and a default OK button that accepts the box are children
 * of the dialog, and the fixed size is set last in the same units.
 */
#include "app/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/app_resources.h"
#include "app/dialog_units.h"

namespace {

// The box's size in dialog units; setFixedSize turns 217 x 74 into pixels through DluToPixelsX and
// DluToPixelsY.
constexpr int kWidthDlu = 217;
constexpr int kHeightDlu = 74;
constexpr int kContactTopDlu = 23;

} // namespace

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("About Trevask"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const QIcon icon = AppIcon();
    setWindowIcon(icon);
    const DialogBaseUnits base = BaseUnitsOf(font());
    auto place = [base](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(DluRectToPixels(QRect(x, y, cx, cy), base));
    };

    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon128"));
    iconLabel->setPixmap(icon.pixmap(32, 32));
    iconLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Only the icon's position follows the font; its size stays 32 x 32 pixels to match the
    // pixmap.
    iconLabel->setGeometry(DluToPixelsX(11, base), DluToPixelsY(17, base), 32, 32);

    auto* version = new QLabel(QStringLiteral("Trevask Version 2.0"), this);
    version->setObjectName(QStringLiteral("version"));
    version->setTextFormat(Qt::PlainText); // an ampersand shows as itself
    place(version, 40, 10, 119, 8);

    auto* contact = new QLabel(
        tr("Амплитудный и фазовый спектры звука: услышать и увидеть.\n"
           "Замечания и вопросы присылайте в трекер задач проекта Trevask."),
        this);
    contact->setObjectName(QStringLiteral("contact"));
    contact->setTextFormat(Qt::PlainText);
    contact->setWordWrap(true);
    contact->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // In the block below the version line, starting under the OK button (which ends at y 21) so
    // that no line of the text runs under it.
    place(contact, 39, kContactTopDlu, 171, kHeightDlu - kContactTopDlu - 4);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    place(ok, 178, 7, 32, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(DluToPixelsX(kWidthDlu, base), DluToPixelsY(kHeightDlu, base));
    // Focus goes to OK once all controls exist, so Space accepts the box at once.
    ok->setFocus();
}
