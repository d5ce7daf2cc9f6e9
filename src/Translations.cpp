#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

static void initTranslationResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(talvex_translations);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// talvex_ru.qm and the like, in the resources; no file for English.
bool loadProgramTexts(QTranslator& translator, const QLocale& locale)
{
    initTranslationResources();
    return translator.load(locale, QStringLiteral("talvex"), QStringLiteral("_"), QStringLiteral(":/i18n"));
}

} // namespace

Translations::Translations(const QLocale& locale)
{
    if (loadProgramTexts(m_program, locale))
        m_programInstalled = QCoreApplication::installTranslator(&m_program);
    // Only where the program speaks the language, so that its dialogs never
    // mix Qt's texts in one language with its own in English.
    if (m_programInstalled &&
        m_toolkit.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_toolkitInstalled = QCoreApplication::installTranslator(&m_toolkit);
}

Translations::~Translations()
{
    if (m_toolkitInstalled)
        QCoreApplication::removeTranslator(&m_toolkit);
    if (m_programInstalled)
        QCoreApplication::removeTranslator(&m_program);
}

QString TranslatedText(const char* context, const char* source, const QLocale& locale)
{
    QTranslator translator;
    if (loadProgramTexts(translator, locale)) {
        const QString text = translator.translate(context, source);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(source);
}
