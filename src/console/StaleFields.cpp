/*
 * Greys a set of fields through their palettes; a single-shot timer makes them stale kFreshMs
 * after the last Refreshed call.
 */
#include "console/StaleFields.h"

#include <QPalette>
#include <QWidget>

#include <utility>

namespace console {

StaleFields::StaleFields(QList<QWidget*> fields) : m_fields(std::move(fields))
{
    m_expiry.setSingleShot(true);
    m_expiry.setInterval(kFreshMs);
    QObject::connect(&m_expiry, &QTimer::timeout, [this] { Show(true); });
    // m_stale starts false, so this call really greys the fields.
    Show(true);
}

void StaleFields::Refreshed()
{
    // Each refresh restarts the timer.
    m_expiry.start();
    Show(false);
}

// Stale text takes the colour of disabled text; fresh text the field's own.
void StaleFields::Show(bool stale)
{
    // While the fields are already fresh, repeated refreshes leave their palettes alone.
    if (m_stale == stale)
        return;
    m_stale = stale;
    for (QWidget* field : m_fields) {
        if (!stale) {
            field->setPalette(QPalette());  // the field's own again
            continue;
        }
        QPalette palette = field->palette();
        const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);
        palette.setColor(QPalette::Active, QPalette::Text, grey);
        palette.setColor(QPalette::Inactive, QPalette::Text, grey);
        field->setPalette(palette);
    }
}

}  // namespace console
