#include "ui/BesideConsole.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace ui {

namespace {

enum class Side { Right, Below, Left, Above };

int Clamped(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// The free part of `screen` on one side of `console`.
QRect Room(const QRect& screen, const QRect& console, Side side)
{
    switch (side) {
    case Side::Right:
        return QRect(QPoint(console.right() + 1, screen.top()), screen.bottomRight());
    case Side::Below:
        return QRect(QPoint(screen.left(), console.bottom() + 1), screen.bottomRight());
    case Side::Left:
        return QRect(screen.topLeft(), QPoint(console.left() - 1, screen.bottom()));
    case Side::Above:
        return QRect(screen.topLeft(), QPoint(screen.right(), console.top() - 1));
    }
    return {};
}

// The trend window in the room on `side`, as large as it wants and the room
// allows, against the console's edge and lined up with the console; none
// when the room cannot take the smallest trend window.
std::optional<QRect> TrendIn(const QRect& screen, const QRect& console, Side side, const QSize& wanted,
                             const QSize& least)
{
    const QRect room = Room(screen, console, side);
    if (room.width() < least.width() || room.height() < least.height())
        return std::nullopt;
    const QSize size = wanted.expandedTo(least).boundedTo(room.size());
    QRect trend(QPoint(), size);
    const int alignedX = Clamped(console.left(), room.left(), room.right() - size.width() + 1);
    const int alignedY = Clamped(console.top(), room.top(), room.bottom() - size.height() + 1);
    switch (side) {
    case Side::Right:
        trend.moveTopLeft({room.left(), alignedY});
        break;
    case Side::Left:
        trend.moveTopLeft({room.right() - size.width() + 1, alignedY});
        break;
    case Side::Below:
        trend.moveTopLeft({alignedX, room.top()});
        break;
    case Side::Above:
        trend.moveTopLeft({alignedX, room.bottom() - size.height() + 1});
        break;
    }
    return trend;
}

qint64 Area(const QRect& r)
{
    return qint64(r.width()) * r.height();
}

struct Choice {
    QRect console;
    Side side;
};

// The roomiest of the places offered, the earlier one on a tie; a console
// that is not wholly on the screen offers none.
std::optional<BesidePlacement> Roomiest(const QRect& screen, std::initializer_list<Choice> choices, const QSize& wanted,
                                       const QSize& least)
{
    std::optional<BesidePlacement> best;
    for (const Choice& choice : choices) {
        if (!screen.contains(choice.console))
            continue;
        const std::optional<QRect> trend = TrendIn(screen, choice.console, choice.side, wanted, least);
        if (trend && (!best || Area(*trend) > Area(best->window)))
            best = BesidePlacement{choice.console, *trend};
    }
    return best;
}

}  // namespace

BesidePlacement PlaceBesideConsole(const QRect& screen, const QRect& console, const QSize& wanted,
                                       const QSize& least)
{
    if (const auto beside = Roomiest(screen,
                                     {{console, Side::Right}, {console, Side::Below}, {console, Side::Left},
                                      {console, Side::Above}},
                                     wanted, least))
        return *beside;

    // Sharing the screen: the console against its left edge with the trend
    // window on the right, or against its top edge with the trend window below.
    const int onScreenX = Clamped(console.left(), screen.left(), screen.right() - console.width() + 1);
    const int onScreenY = Clamped(console.top(), screen.top(), screen.bottom() - console.height() + 1);
    const QRect atLeft = console.translated(QPoint(screen.left(), onScreenY) - console.topLeft());
    const QRect atTop = console.translated(QPoint(onScreenX, screen.top()) - console.topLeft());
    if (const auto shared = Roomiest(screen, {{atLeft, Side::Right}, {atTop, Side::Below}}, wanted, least))
        return *shared;

    const QSize smallest = least.boundedTo(screen.size());
    const QRect trend(QPoint(screen.left(), screen.bottom() - smallest.height() + 1), smallest);
    return {console.translated(screen.topLeft() - console.topLeft()), trend};
}

}  // namespace ui
