// The main window: what it tells when characters that Windows-1251 lacks
// became '?', typed, pasted, dropped or by a conversion.

#include "MainUnit.h"

#include "text/recoding.h"
#include "text/repair.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

// The different characters a message names; past them it says "…".
constexpr int kLackedShown = 10;

// "3 characters that Windows-1251 lacks became ?: é 😀 中"
QString lackedMessage(std::size_t count, const QStringList& different)
{
    QString shown = different.mid(0, kLackedShown).join(QLatin1Char(' '));
    if (different.size() > kLackedShown)
        shown += QStringLiteral(" …");
    if (count == 1)
        return TMainForm::tr("1 character that Windows-1251 lacks became ?: %1").arg(shown);
    return TMainForm::tr("%1 characters that Windows-1251 lacks became ?: %2")
        .arg(QLocale().toString(qulonglong(count)), shown);
}

} // namespace

void TMainForm::ShowLacked(const QString& characters)
{
    QStringList different;
    std::size_t count = 0;
    for (qsizetype i = 0; i < characters.size(); ++i, ++count) {
        const qsizetype length = characters.at(i).isHighSurrogate() && i + 1 < characters.size() ? 2 : 1;
        const QString character = characters.mid(i, length);
        i += length - 1;
        if (different.size() <= kLackedShown && !different.contains(character))
            different << character;
    }
    ShowStatusMessage(lackedMessage(count, different));
}

void TMainForm::ShowConversionLacked(const cyrillic::Lacked& lacked, const QString& done)
{
    if (lacked.count == 0) {
        if (!done.isEmpty())
            ShowStatusMessage(done);
        return;
    }
    QStringList different;
    for (const std::string& character : lacked.first)
        different << QString::fromStdString(character);
    const QString message = lackedMessage(lacked.count, different);
    ShowStatusMessage(done.isEmpty() ? message : tr("%1; %2").arg(done, message));
}

// What a later slice lacked, added to what the slices before it lacked.
void TMainForm::AddLacked(cyrillic::Lacked& lacked, const cyrillic::Lacked& more)
{
    lacked.count += more.count;
    for (const std::string& character : more.first) {
        if (lacked.first.size() > size_t(kLackedShown))
            break;
        if (std::find(lacked.first.begin(), lacked.first.end(), character) == lacked.first.end())
            lacked.first.push_back(character);
    }
}

cyrillic::Lacked TMainForm::LackedByUtf8(std::string_view text)
{
    return cyrillic::LackedInUtf8(text, kLackedShown + 1);
}

// What the UTF-8 step of a repair, if it has one, makes '?' of.
cyrillic::Lacked TMainForm::LackedByRepair(const cyrillic::Repair& repair, std::string_view text)
{
    if (repair.recoding == cyrillic::Recoding::Utf8)
        return LackedByUtf8(text);
    if (repair.steps == 2 && repair.second == cyrillic::Recoding::Utf8)
        return LackedByUtf8(cyrillic::ApplyRecoding(repair.recoding, text));
    return {};
}
