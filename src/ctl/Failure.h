#pragma once
// Why a varnexctl command ended early: the exit status and the message for
// stderr. Thrown where the cause is found, caught once in main.

#include "ctl/ExitCode.h"

#include <QString>
#include <stdexcept>

namespace ctl {

class Failure : public std::runtime_error {
public:
    // A stop is asked for from outside (Ctrl+C, SIGTERM, or the reader of
    // the output gone): a watch that has printed something ends normally.
    enum class Cause { Fault, Stop };

    Failure(ExitCode code, const QString& message, Cause cause = Cause::Fault)
        : std::runtime_error(message.toStdString()), m_code(code), m_message(message), m_cause(cause)
    {
    }

    ExitCode code() const { return m_code; }
    const QString& message() const { return m_message; }
    bool isStop() const { return m_cause == Cause::Stop; }

private:
    ExitCode m_code;
    QString m_message;
    Cause m_cause;
};

}  // namespace ctl
