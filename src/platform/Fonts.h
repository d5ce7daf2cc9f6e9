#pragma once
// Fonts by the names the windows are designed with, falling back to
// look-alikes where a machine lacks them.

#include <QFont>
#include <QString>

namespace platform {

QFont DesignFont(const QString& family, int pixelSize, bool bold = false);

} // namespace platform
