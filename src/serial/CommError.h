#pragma once
// A refusal of the serial port: the access that could not be carried out,
// with its description, and, where a device was at fault, what happened to
// it as data for the program to word.

#include "serial/PortProblem.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace serial {

class CommError : public std::runtime_error {
public:
    enum class Kind {
        Refused,   // the access was refused (no device, busy, closed, bad value)
        PortLost,  // the device went away under an open port, not yet reported as lost
    };

    // A refusal in words of its own ("Operation valid only when the port is open").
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
