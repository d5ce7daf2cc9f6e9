#pragma once
// What assistive technology sees of the editor's view: its text, caret and
// selection through the toolkit's text interfaces, and edits made through
// them. One byte of the document is one character, so offsets are byte
// offsets and a CR LF line break is two characters. Changes are announced
// only while a screen reader listens, and never with more than a bounded
// piece of the text.

#include <QAccessibleWidget>

#include <cstddef>
#include <string>

namespace editor {

class TextView;

// Registers the view's accessible interface with the toolkit. Only the
// first call does anything.
void InstallTextAccessibility();

// Told by the view after every change of its text and every move of its
// selection; they cost nothing while no assistive technology is active.
void AnnounceTextReplaced(TextView* view, size_t pos, size_t removed, size_t inserted);
void AnnounceSelectionMoved(TextView* view);
// A new text taken over whole: loaded, or the editor cleared.
void AnnounceTextReset(TextView* view);

class TextAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit TextAccessible(TextView* view);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // selection and caret
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;

    // text
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;

    // geometry
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // editing
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

    // Announcements of a change of the text and of a move of the
    // selection, made whether or not anyone listens.
    void textReplaced(size_t pos, size_t removed, size_t inserted);
    void textReset();
    void selectionMoved();

protected:
    // Hands an announcement to the toolkit.
    virtual void send(QAccessibleEvent& event);

private:
    struct Span {
        size_t start = 0;
        size_t end = 0;
        bool operator==(const Span& other) const { return start == other.start && end == other.end; }
    };

    TextView* view() const;
    size_t size() const;
    size_t clamped(int offset) const;
    QString textOf(Span span) const;
    QString answer(Span span, int* startOffset, int* endOffset) const;

    Span pieceAt(size_t offset) const;
    Span characterAt(size_t offset) const;
    Span wordAt(size_t offset) const;
    Span sentenceAt(size_t offset) const;
    Span segmentAt(size_t offset, QAccessible::TextBoundaryType type) const;
    Span unitAt(size_t offset, QAccessible::TextBoundaryType type) const;

    void selectAndShow(size_t anchor, size_t caret);
    void remember();
    QString recalledRemoval(size_t pos, size_t removed, size_t inserted) const;

    // The text near the caret and the selection as it was after the last
    // announcement, to tell what a later change took away.
    std::string m_nearby;
    size_t m_nearbyStart = 0;
    size_t m_nearbyOfSize = 0;   // the document's size when it was taken
    size_t m_lastCaret = 0;
    size_t m_lastSelStart = 0;
    size_t m_lastSelEnd = 0;
};

} // namespace editor
