#include "ui/VarnexIcon.h"

// The images live in a static library, whose resources must be brought in by
// hand, and Q_INIT_RESOURCE only from the global namespace.
static void InitVarnexResources()
{
    Q_INIT_RESOURCE(varnex);
}

namespace ui {

QIcon VarnexIcon()
{
    InitVarnexResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/varnex/varnex-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/varnex/varnex-16.png"), QSize(16, 16));
    return icon;
}

}  // namespace ui
