#pragma once
// The About box: the program's icon, name and version, and two links that
// open in the desktop's default programs.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Controls.
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* WebLabel;
    QLabel* MailLabel;
    QLabel* HTMLLabel;
    QLabel* MailtoLabel;
    QPushButton* OkButton;

    // Link handlers.
    void HTMLLabelClick();
    void MailtoLabelClick();

    // "Version 1.0": major and minor of the project version.
    static QString VersionText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* addLabel(const char* name, const QString& text, int left, int top, const QFont& font,
                     const QColor& color);
    QLabel* addLink(const char* name, const QString& text, int left, int top);
    void createOkButton();
    void placeLinksAfterCaptions();
    void centreOnScreen();
};
