#pragma once

#include <QString>

#include <stdexcept>

namespace kx {

// The one exception type of the report engine: a layout that cannot be read, an expression that
// does not compile or fails, a data set the layout names but nobody provides, a file that cannot
// be written. message() is the text shown to the user.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kx
