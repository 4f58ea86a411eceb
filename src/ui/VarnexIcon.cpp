#include "ui/VarnexIcon.h"

QIcon VarnexIcon()
{
    // The images live in a static library, whose resources must be brought in by hand.
    Q_INIT_RESOURCE(varnex);
    QIcon icon;
    icon.addFile(QStringLiteral(":/varnex/varnex-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/varnex/varnex-16.png"), QSize(16, 16));
    return icon;
}
