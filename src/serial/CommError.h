#pragma once
// A refusal by the serial control: the access it could not carry out, with
// the control's own description, and, where a device was at fault, what
// happened to it as data for the program to word.

#include "serial/PortProblem.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace serial {

class CommError : public std::runtime_error {
public:
    enum class Kind {
        Refused,   // the control refused the access (no device, busy, closed, bad value)
        PortLost,  // the device went away under an open port; reported once by OnComm
    };

    // A refusal of the control itself ("Operation valid only when the port is open").
    CommError(Kind kind, const QString& description)
        : std::runtime_error(description.toStdString()), m_kind(kind), m_description(description)
    {
    }

    // A device that could not be used.
    CommError(Kind kind, const PortProblem& problem)
        : CommError(kind, problem.reason.isEmpty() ? problem.device : problem.device + QStringLiteral(": ") + problem.reason)
    {
        m_problem = problem;
    }

    Kind kind() const { return m_kind; }
    const QString& description() const { return m_description; }
    const std::optional<PortProblem>& problem() const { return m_problem; }

private:
    Kind m_kind;
    QString m_description;
    std::optional<PortProblem> m_problem;
};

}  // namespace serial
