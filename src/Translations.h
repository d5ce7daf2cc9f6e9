#pragma once
// The interface in the user's language. English is the source language and
// needs nothing; the Russian texts are built into the program's resources,
// so a copied binary speaks Russian too. Qt's own dialogs take their texts
// from the system's Qt translations when those are installed.

#include <QLocale>
#include <QString>
#include <QTranslator>

// While it lives, the program's texts and Qt's follow `locale` (by default
// the one the environment asks for: LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
class Translations {
public:
    explicit Translations(const QLocale& locale = QLocale());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether the program has its own texts for the locale.
    bool Translated() const { return m_programInstalled; }

private:
    QTranslator m_program;
    QTranslator m_toolkit;
    bool m_programInstalled = false;
    bool m_toolkitInstalled = false;
};

// One of the program's texts in the language of `locale`, without an
// application object: for what is printed before there is one (--help).
QString TranslatedText(const char* context, const char* source, const QLocale& locale = QLocale());
