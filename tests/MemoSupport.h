#pragma once
// Helpers for the tests that drive the editor control on its own.

#include "editor/Memo.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <QTest>

#include <string>

namespace testsupport {

// Puts the memo on the screen at a known size in a known font: paging,
// wrapped rows and what is painted where depend on both.
inline bool showMemo(editor::Memo& memo, const QSize& size, int pixelSize = 12)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    memo.SetFont(font);
    memo.resize(size);
    memo.show();
    return QTest::qWaitForWindowExposed(&memo);
}

// Lines of equal length, "line 000" to "line NNN", each ten bytes with its
// break.
inline std::string equalLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += "\r\n";
        text += QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
    }
    return text;
}

} // namespace testsupport
