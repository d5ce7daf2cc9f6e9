#pragma once
// The one failure that file and editor operations raise: an operation that
// could not be done, carrying the message the user is shown.

#include <QCoreApplication>
#include <QString>
#include <stdexcept>

namespace files {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// What a file or an edit too large for the editor is refused with.
inline QString CapacityMessage()
{
    return QCoreApplication::translate("files", "Text exceeds memo capacity");
}

} // namespace files
