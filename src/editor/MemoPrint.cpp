// Printing the editor's text: laid out as on the screen, in pages.

#include "Memo.h"

#include "TextLayout.h"
#include "TextView.h"
#include "WaitCursor.h"
#include "files/Error.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace editor {

namespace {

QString printFailure(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty())
        return QCoreApplication::translate("files", "Cannot create file %1").arg(printer.outputFileName());
    return QCoreApplication::translate("editor", "Cannot print on %1").arg(printer.printerName());
}

} // namespace

// The text is laid out as on the screen, wrapped in a page-wide column, and
// drawn scaled up to the printer's resolution, a whole number of rows to a
// page.
void Memo::Print(QPrinter* printer) const
{
    const WaitCursor wait;
    QPainter painter;
    if (!painter.begin(printer))
        throw files::Error(printFailure(*printer));

    const qreal scaleX = qreal(printer->logicalDpiX()) / m_view->logicalDpiX();
    const qreal scaleY = qreal(printer->logicalDpiY()) / m_view->logicalDpiY();
    const QSizeF page(printer->width() / scaleX, printer->height() / scaleY);
    painter.scale(scaleX, scaleY);

    TextLayout pages(m_view->Document().Buffer());
    pages.SetFont(m_view->font());
    pages.SetWrapWidth(std::max<qreal>(1, page.width()));
    const int rowsPerPage = std::max(1, int(page.height() / pages.RowHeight()));

    TextLayout::Paint paint;
    paint.text = Qt::black;
    const QPageRanges ranges = printer->pageRanges();
    bool first = true;
    int index = 0;
    TextLayout::Row row = pages.RowAt(0);
    do {
        const int number = index / rowsPerPage + 1;
        const int onPage = index % rowsPerPage;
        ++index;
        if (!ranges.isEmpty() && !ranges.contains(number))
            continue;
        if (onPage == 0 || first) {
            if (!first)
                printer->newPage();
            first = false;
        }
        const qreal baseline = onPage * pages.RowHeight() + pages.Ascent();
        pages.PaintRow(painter, row, 0, baseline, 0, page.width() + 1, paint);
    } while (pages.NextRow(row));
}

} // namespace editor
