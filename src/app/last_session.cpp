/*
 * Writes the dialog's state under the "session/" settings group and reads it back with checks.
 * LoadSession takes the "size" key as the mark that a session was saved. It then reads every field
 * and returns nothing unless each integer converted, the factor is finite as a float, N is in
 * kFftSizes, both positions are non-negative, each source is 0 to 2 and at least one path is set.
 */
#include "app/last_session.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QSettings>

#include "core/fft_sizes.h"

namespace {

const QString kGroup = QStringLiteral("session/");

} // namespace

void SaveSession(QSettings& settings, const DialogSession& session)
{
    settings.setValue(kGroup + QStringLiteral("file1"), session.path1);
    settings.setValue(kGroup + QStringLiteral("file2"), session.path2);
    settings.setValue(kGroup + QStringLiteral("position1"), session.nPos1);
    settings.setValue(kGroup + QStringLiteral("position2"), session.nPos2);
    settings.setValue(kGroup + QStringLiteral("size"), session.nSize);
    settings.setValue(kGroup + QStringLiteral("amplitude"), session.nAmplSource);
    settings.setValue(kGroup + QStringLiteral("phase"), session.nPhaseSource);
    // A float widened to a double and written with the digits that read back to the same double.
    settings.setValue(kGroup + QStringLiteral("factor"), static_cast<double>(session.fPhaseFactor));
    settings.setValue(kGroup + QStringLiteral("invert"), session.bInvertPhase);
}

std::optional<DialogSession> LoadSession(const QSettings& settings)
{
    if (!settings.contains(kGroup + QStringLiteral("size")))
        return std::nullopt;
    bool ok = true;
    // Failures are gathered in ok rather than returned early, so every field is read and a single
    // test at the end decides.
    auto number = [&](const char* key) {
        bool valid = false;
        const int value = settings.value(kGroup + QLatin1String(key)).toInt(&valid);
        ok = ok && valid;
        return value;
    };
    DialogSession s;
    s.path1 = settings.value(kGroup + QStringLiteral("file1")).toString();
    s.path2 = settings.value(kGroup + QStringLiteral("file2")).toString();
    s.nPos1 = number("position1");
    s.nPos2 = number("position2");
    s.nSize = number("size");
    s.nAmplSource = number("amplitude");
    s.nPhaseSource = number("phase");
    bool validFactor = false;
    const double factor = settings.value(kGroup + QStringLiteral("factor")).toDouble(&validFactor);
    // The finiteness test runs on the narrowed float, so the stored value must be finite as a
    // float, not only as a double.
    s.fPhaseFactor = static_cast<float>(factor);
    s.bInvertPhase = settings.value(kGroup + QStringLiteral("invert")).toBool();
    const bool bOfferedSize = std::find(std::begin(kFftSizes), std::end(kFftSizes), s.nSize) != std::end(kFftSizes);
    if (!ok || !validFactor || !std::isfinite(s.fPhaseFactor) || !bOfferedSize || s.nPos1 < 0 || s.nPos2 < 0 ||
        s.nAmplSource < 0 || s.nAmplSource > 2 || s.nPhaseSource < 0 || s.nPhaseSource > 2 ||
        (s.path1.isEmpty() && s.path2.isEmpty()))
        return std::nullopt;
    return s;
}
