#include "Fonts.h"

#include <QStringList>

namespace platform {

QFont DesignFont(const QString& family, int pixelSize, bool bold)
{
    QFont font(family);
    // Metric-compatible or close families first, then whatever sans serif
    // the system offers.
    font.setFamilies({family, QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace platform
