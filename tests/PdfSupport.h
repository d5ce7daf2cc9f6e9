#pragma once
// Reading printed PDF files back with poppler's tools (package
// poppler-utils): their text, and where each word stands on the page.

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testsupport {

// What one of poppler's tools prints for a PDF file.
inline QString popplerOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted())
        return QStringLiteral("<%1 is missing: install poppler-utils>").arg(tool);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF file, each page ended by a form feed.
inline QString pdfText(const QString& pdf)
{
    return popplerOutput(QStringLiteral("pdftotext"),
                         {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

struct PdfWord {
    QString text;
    QRectF box; // in points, from the page's top left corner
};

struct PdfLayout {
    QSizeF page;          // of the first page
    QList<PdfWord> words; // of every page
};

inline PdfLayout pdfLayout(const QString& pdf)
{
    const QString html = popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    PdfLayout layout;
    const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    const auto size = page.match(html);
    if (size.hasMatch())
        layout.page = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        layout.words.append({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return layout;
}

} // namespace testsupport
