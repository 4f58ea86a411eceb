#pragma once
// A refusal by the serial control: the access it could not carry out, with
// the reason in words an operator can act on.

#include <QString>
#include <stdexcept>

namespace serial {

class CommError : public std::runtime_error {
public:
    enum class Kind {
        Refused,   // the control refused the access (no device, busy, closed, bad value)
        PortLost,  // the device went away under an open port; reported once by OnComm
    };

    CommError(Kind kind, const QString& description)
        : std::runtime_error(description.toStdString()), m_kind(kind), m_description(description)
    {
    }

    Kind kind() const { return m_kind; }
    const QString& description() const { return m_description; }

private:
    Kind m_kind;
    QString m_description;
};

}  // namespace serial
