#pragma once
// Why a varnexctl command ended early: the exit status and the message for
// stderr. Thrown where the cause is found, caught once in main.

#include "ctl/ExitCode.h"

#include <QString>
#include <stdexcept>

namespace ctl {

class Failure : public std::runtime_error {
public:
    Failure(ExitCode code, const QString& message)
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message)
    {
    }

    ExitCode code() const { return m_code; }
    const QString& message() const { return m_message; }

private:
    ExitCode m_code;
    QString m_message;
};

}  // namespace ctl
