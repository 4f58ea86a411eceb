#pragma once
// Fields that a stream of replies keeps fresh: they look stale (grey text)
// once a second has gone by without a new value, so that frozen values are
// not taken for live ones. Their text is never touched.

#include <QList>
#include <QTimer>

class QWidget;

namespace console {

class StaleFields {
public:
    // The fields start stale: nothing has been received yet.
    explicit StaleFields(QList<QWidget*> fields);

    // New values were written: fresh for the next second.
    void Refreshed();

    bool stale() const { return m_stale; }

    static constexpr int kFreshMs = 1000;

private:
    void Show(bool stale);

    QList<QWidget*> m_fields;
    QTimer m_expiry;
    bool m_stale = false;
};

}  // namespace console
