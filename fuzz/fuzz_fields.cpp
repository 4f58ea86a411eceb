// Any text in the edit fields and in the port field. Numbers read exactly as
// the C library's strtoll reads them, clamped to 32 bits; text without
// full-width characters passes the field-text normaliser unchanged; the port field
// never names anything but an absolute path free of control characters, and
// a plain name only ever a device under /dev (no simulator being published).

#include "protocol/FieldNumber.h"
#include "protocol/FieldText.h"
#include "serial/PortName.h"

#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::int32_t Reference(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

// The ports folder is a private empty one: a simulator the user runs
// publishes its name there, and the port field rightly finds it under any
// name the fuzzer happens to try.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir runtime;
    if (!runtime.isValid())
        std::abort();
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(protocol::ReadFieldNumber(text) == Reference(text));
    const std::string normalised = protocol::NormaliseFieldText(text);
    Check(normalised.size() <= text.size());
    if (text.find("\xEF\xBC") == std::string::npos)
        Check(normalised == text);

    const QString field = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QList<serial::PortEntry> listed{{QStringLiteral("SIM1"), QStringLiteral("/run/user/1/varnex-ports/SIM1")}};
    const auto device = serial::ResolvePortField(field, listed);
    if (device) {
        Check(device->startsWith(QLatin1Char('/')));
        for (QChar c : *device)
            Check(c.category() != QChar::Other_Control);
        const QString name = field.trimmed();
        if (!name.startsWith(QLatin1Char('/')) && name != QLatin1String("SIM1"))
            Check(*device == QStringLiteral("/dev/") + name && !name.contains(QLatin1Char('/')));
    }
    return 0;
}
