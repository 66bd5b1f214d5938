#pragma once
// Exceptions must never cross a Qt slot or event handler. Every handler body runs inside
// guarded(...): an exception ends the action and its text is shown through LocalMessage.

#include "store/Messenger.h"

#include <exception>
#include <stdexcept>
#include <QString>

namespace qurlex {

// The one error type of the data layer: carries the driver's (or the file layer's) text.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
private:
    QString text_;
};

// Runs body; returns true when it finished without an exception.
template <typename Body>
bool guarded(Body&& body)
{
    try {
        body();
        return true;
    } catch (const DataError& e) {
        LocalMessage(e.text(), QString(), 0);
    } catch (const std::exception& e) {
        LocalMessage(QString::fromLocal8Bit(e.what()), QString(), 0);
    } catch (...) {
        LocalMessage(QStringLiteral("Unexpected error"), QString(), 0);
    }
    return false;
}

}  // namespace qurlex
